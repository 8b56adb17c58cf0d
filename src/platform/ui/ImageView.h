#pragma once
// The image view: shows a picture scaled by its content mode, clipped to a rounded corner when its
// layer (View.h) masks to bounds, and can load its picture from a URL through the image loader.
#include <QPixmap>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>

namespace platform {

class ImageLoader;

class ImageView : public QWidget
{
    Q_OBJECT
public:
    enum ContentMode { ScaleToFill = 0, ScaleAspectFit = 1, ScaleAspectFill = 2 };

    explicit ImageView(QWidget *parent = nullptr);

    QPixmap image() const;
    // Shows the picture (none: empty). Any load still running for this view is forgotten.
    void setImage(const QPixmap &image);
    // The same with a picture drawn only when it is first needed (painted, measured or asked
    // for): a view that is not on screen yet costs nothing to fill.
    void setDeferredImage(std::function<QPixmap()> draw);

    ContentMode contentMode() const { return m_contentMode; }
    void setContentMode(ContentMode mode);

    // Shows the placeholder at once, or the cached picture when there is one, then the loaded
    // picture; a failed load keeps the placeholder. Loads through ImageLoader::shared().
    void setImageWithURL(const QUrl &url, const QPixmap &placeholder = QPixmap());

    // A gray activity indicator over the view while a load runs.
    void setShowActivityIndicatorView(bool show) { m_showsActivityIndicator = show; }
    bool showsActivityIndicatorView() const { return m_showsActivityIndicator; }
    bool isActivityIndicatorShown() const;

    QSize sizeHint() const override;

    // The device pixels the view shows: its size (the window's while it has none) times the
    // device pixel ratio. A picture loaded from a URL is decoded no larger than it needs.
    QSize pixelSize() const;
    static QSize screenPixelSize();

    // A view that zooms up to this scale (1: it does not zoom) has its picture decoded for its
    // pixels at that scale, so the zoomed picture stays sharp (within ImageData's pixel bound).
    void setMaximumZoomScale(double scale) { m_maximumZoomScale = qMax(1.0, scale); }
    double maximumZoomScale() const { return m_maximumZoomScale; }
    QSize decodePixelSize() const;

signals:
    // A load from the network for this view has ended: with its picture shown, or without one (a
    // failure, or bytes that are no picture; the placeholder stays). A picture found in the cache
    // shows at once and sends nothing.
    void loadFinished(bool loaded);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class ImageLoader;
    // The loader's side: what the view waits for, and the picture that came for it.
    void beginLoad(const QUrl &url, const QPixmap &shown);
    void finishLoad(const QUrl &url, const QPixmap &image, const QSize &original, ImageLoader *loader);
    void showLoaded(const QUrl &url, const QPixmap &image, const QSize &original, ImageLoader *loader);
    void setActivityIndicatorShown(bool shown);
    void drawDeferredImage() const;

    mutable QPixmap m_image;
    mutable std::function<QPixmap()> m_drawImage;
    ContentMode m_contentMode = ScaleToFill;
    QUrl m_pendingURL;
    // Where the picture shown came from, so that a view that grows can ask for more pixels.
    QUrl m_loadedURL;
    QSize m_loadedOriginalSize;
    QPointer<ImageLoader> m_loader;
    bool m_showsActivityIndicator = false;
    double m_maximumZoomScale = 1.0;
    QWidget *m_indicator = nullptr;
};

} // namespace platform
