/*
 * Turns bundled SVG files into icons that are drawn on demand at the size asked for. themedIcon()
 * and applicationIcon() take a parsed file from the table in renderer() and wrap it in an icon
 * engine, which the QIcon then owns. The tinting engine recolours the shape and keeps its finished
 * pixmaps; the plain one draws the file's own colours afresh each time. Engines and their clones
 * share the parsed file through a shared_ptr.
 */
#include "icons.h"

#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <memory>

namespace {

// Renders the SVG's shape and then fills it with the wanted colour, so one
// black source serves every colour and state.
class TintedSvgEngine : public QIconEngine
{
public:
    TintedSvgEngine(std::shared_ptr<QSvgRenderer> renderer, const QColor &color)
        : m_renderer(std::move(renderer)), m_color(color)
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // A painter that is not active has no device to ask, so the ratio falls back to 1.0.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, ratio));
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        // From here on sizes are in device pixels: 24x24 at scale 2 is drawn on 48x48.
        const QSize pixels = size * scale;
        const QString key =
            QStringLiteral("%1x%2-%3").arg(pixels.width()).arg(pixels.height()).arg(int(mode));
        if (const auto it = m_cache.constFind(key); it != m_cache.constEnd())
            return *it;

        QPixmap pixmap(pixels);
        pixmap.fill(Qt::transparent);
        {
            QPainter p(&pixmap);
            p.setRenderHint(QPainter::Antialiasing);
            m_renderer->render(&p, QRectF(QPointF(0, 0), QSizeF(pixels)));
            // SourceIn keeps the alpha already drawn and takes the colour from the fill, so only
            // the shape is tinted and its edges stay smooth.
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            QColor color = m_color;
            // Disabled scales the colour's own opacity: 1.0 becomes 0.38, 0.5 becomes 0.19.
            if (mode == QIcon::Disabled)
                color.setAlphaF(color.alphaF() * 0.38f);
            p.fillRect(pixmap.rect(), color);
        }
        // Set only after drawing, because a painter on a pixmap with a ratio of 2 would double the
        // coordinates, which already count device pixels.
        pixmap.setDevicePixelRatio(scale);
        m_cache.insert(key, pixmap);
        return pixmap;
    }

    // The clone shares the parsed file but starts with an empty cache.
    QIconEngine *clone() const override { return new TintedSvgEngine(m_renderer, m_color); }
    QString key() const override { return QStringLiteral("kelvarion-tinted-svg"); }

private:
    std::shared_ptr<QSvgRenderer> m_renderer;
    QColor m_color;
    QHash<QString, QPixmap> m_cache;
};

// Plain SVG, drawn in its own colours.
class SvgEngine : public QIconEngine
{
public:
    explicit SvgEngine(std::shared_ptr<QSvgRenderer> renderer) : m_renderer(std::move(renderer)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State) override
    {
        m_renderer->render(painter, rect);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode, QIcon::State, qreal scale) override
    {
        QPixmap pixmap(size * scale);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        m_renderer->render(&p, QRectF(QPointF(0, 0), QSizeF(pixmap.size())));
        p.end();
        pixmap.setDevicePixelRatio(scale);
        return pixmap;
    }
    QIconEngine *clone() const override { return new SvgEngine(m_renderer); }
    QString key() const override { return QStringLiteral("kelvarion-svg"); }

private:
    std::shared_ptr<QSvgRenderer> m_renderer;
};

// Parsed once per file; the icons only read them, on the one GUI thread.
std::shared_ptr<QSvgRenderer> renderer(QStringView name)
{
    static QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
    const QString key = name.toString();
    auto &slot = renderers[key];
    // A new name gets an empty slot from operator[]. A file that fails to load still fills it, so
    // loading is not tried again.
    if (!slot)
        slot = std::make_shared<QSvgRenderer>(QStringLiteral(":/assets/icons/%1.svg").arg(key));
    return slot;
}

} // namespace

QIcon themedIcon(QStringView name, const QColor &color)
{
    return QIcon(new TintedSvgEngine(renderer(name), color));
}

QIcon applicationIcon()
{
    return QIcon(new SvgEngine(renderer(u"kelvarion")));
}
