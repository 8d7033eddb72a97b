#pragma once
// An owner-drawn static for titles and captions: text colour, background
// colour or a background bitmap stretched over it, a transparent mode, and
// its own line breaking (CR LF or LF CR breaks; long lines break at the last
// blank that fits, or at the last character when there is none).
#include "controls/StaticStyle.h"
#include "platform/Colors.h"

#include <QFont>
#include <QImage>
#include <QStringList>
#include <QWidget>

class QFontMetrics;

class CxStatic : public QWidget {
    Q_OBJECT
public:
    explicit CxStatic(QWidget* parent = nullptr, unsigned style = controls::SS_LEFT);
    explicit CxStatic(const QString& text, QWidget* parent = nullptr, unsigned style = controls::SS_LEFT);
    ~CxStatic() override;

    void SetText(const QString& text);
    void SetWindowText(const QString& text) { SetText(text); }
    const QString& GetText() const { return m_text; }
    void SetTextColor(platform::COLORREF colour);
    void SetBkColor(platform::COLORREF colour);
    void SetTransparent(bool transparent);
    bool IsTransparent() const { return m_transparent; }
    void SetFont(const QString& face, int height, int weight, bool redraw = true);
    void SetFontIndirect(const controls::LogFont& lf, bool redraw = true);
    const QFont& GetFont() const { return m_font; }
    void SetStyle(unsigned style) { m_style = style; update(); }

    // The background bitmap. The third value is kept for the callers' sake and
    // not read.
    bool SetBitmapFromResource(int resourceId, bool keepSize = true, uint32_t unused = 0xFF000000);
    bool SetBitmapFromFile(const QString& path, bool keepSize = true, uint32_t unused = 0xFF000000);
    void SetBitmap(const QImage& bitmap, bool keepSize = true, uint32_t unused = 0xFF000000);
    bool HasBitmap() const { return m_hasBitmap; }
    int BitmapResourceId() const { return m_bitmapId; }
    const QString& BitmapFile() const { return m_bitmapFile; }

    // The lines the text breaks into for a width.
    static QStringList BreakLines(const QString& text, const QFontMetrics& metrics, int width);
    // What a drop of these files does: one .bmp becomes the background.
    bool DropFiles(const QStringList& paths);

protected:
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void DrawTextLines(QPainter& painter, const QRect& rect);
    void Invalidate();

    QString m_text;
    bool m_transparent = false;
    platform::COLORREF m_textColor;
    platform::COLORREF m_backColor;
    unsigned m_style;
    QFont m_font;
    QImage m_bitmap;
    int m_bitmapId = -1;
    QString m_bitmapFile;
    bool m_hasBitmap = false;
};
