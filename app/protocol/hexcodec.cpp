/*
 * Turns hexadecimal text into bytes, two digits at a time through hexDigitValue, and stops with a
 * FormatError at the first character that is no digit.
 */
#include "hexcodec.h"

#include "protocolerror.h"

#include <QString>

#include <string>

int hexDigitValue(QChar c)
{
    // Only the ASCII ranges match, so digits of other scripts give -1.
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

static std::string describeChar(QChar c)
{
    const QString s(c);
    return "'" + s.toStdString() + "' (U+" + QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0').toStdString() + ")";
}

QByteArray decodeHexStrict(QStringView text)
{
    // Checked first, so that text[i + 1] in the loop stays in range. Empty text passes and gives
    // no bytes.
    if (text.size() % 2 != 0) {
        throw FormatError("hexadecimal text has an odd number of digits ("
                          + std::to_string(text.size()) + ")");
    }
    QByteArray out;
    out.reserve(text.size() / 2);
    for (qsizetype i = 0; i < text.size(); i += 2) {
        const int hi = hexDigitValue(text[i]);
        const int lo = hexDigitValue(text[i + 1]);
        if (hi < 0 || lo < 0) {
            const qsizetype bad = hi < 0 ? i : i + 1;
            throw FormatError("not a hexadecimal digit at offset " + std::to_string(bad) + ": "
                              + describeChar(text[bad]));
        }
        // "A7" gives hi 10 and lo 7, so 0xA0 | 0x07 = 0xA7.
        out.append(static_cast<char>((hi << 4) | lo));
    }
    return out;
}
