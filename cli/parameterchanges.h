#pragma once

#include "udpdevice.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class CliTexts;

#include <string>
#include <utility>
#include <vector>

// What the command line asks to write into a device's parameters. Values of
// encrypted (`stringenc`) parameters never come from the command line itself:
// they are typed at a prompt or read from a file.
struct ParameterRequest
{
    std::vector<std::string> sets;    // "ID=VALUE"
    std::vector<int> secrets;         // asked on the terminal
    std::vector<std::string> secretFiles; // "ID=FILE", first line
    std::vector<int> sendEmpty;

    bool writes() const
    {
        return !sets.empty() || !secrets.empty() || !secretFiles.empty() || !sendEmpty.empty();
    }
    bool touchesEncrypted() const
    {
        return !secrets.empty() || !secretFiles.empty() || !sendEmpty.empty();
    }
};

// One checked value, ready to go into the device's parameter.
struct ParameterValue
{
    int id = 0;
    QVariant data;
    bool sendEmpty = false;
};

// Secret values read from their files, by id; a file that cannot be read is
// listed in `errors` by its name and the system's reason, never its content,
// and so is one whose first line is longer than kMaxKeyLineBytes.
QList<std::pair<int, QString>> readSecretFiles(const std::vector<std::string> &secretFiles,
                                               const CliTexts &texts, QStringList &errors);

// Checks every requested value against the device's parameter structure:
// numbers in range, on or off, texts within the maximum length in UTF-8
// bytes, encrypted values only through a secret source. Faults are listed in
// `errors`; none of them repeats a value of an encrypted parameter.
QList<ParameterValue> checkParameterChanges(const ParameterRequest &request,
                                            const QList<std::pair<int, QString>> &secrets,
                                            const UdpDevice &device, const CliTexts &texts,
                                            QStringList &errors);

// Puts checked values into the device's parameters (after they were read,
// which replaces every `data`).
void applyParameterValues(const QList<ParameterValue> &values, UdpDevice &device);
