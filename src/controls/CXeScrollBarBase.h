#pragma once
// A scroll bar whose parts (arrows, page areas, thumb) are laid out, hit-tested
// and driven by the program, not by the style, so that a skin can paint them.
// It stays a QScrollBar: range, page step, value, single and page steps and
// the QAbstractSlider signals work as on any Qt scroll bar. The classic
// scroll-bar calls (SetScrollInfo, SetScrollPos, ...) are offered beside them,
// and every scroll the user makes is reported to the owner as a scroll code
// (SB_LINEUP ...) with a position through scrollMessage().
//
// Units: the classic calls take the maximum of the whole range (page
// included); Qt's maximum() is the top position, maximum - page + 1.
#include "platform/WindowTimers.h"

#include <QRect>
#include <QScrollBar>

class QPainter;

// Scroll codes, as the owner receives them.
constexpr int SB_LINEUP = 0;
constexpr int SB_LINEDOWN = 1;
constexpr int SB_PAGEUP = 2;
constexpr int SB_PAGEDOWN = 3;
constexpr int SB_THUMBPOSITION = 4;
constexpr int SB_THUMBTRACK = 5;
constexpr int SB_TOP = 6;
constexpr int SB_BOTTOM = 7;
constexpr int SB_ENDSCROLL = 8;

constexpr unsigned SIF_RANGE = 0x1;
constexpr unsigned SIF_PAGE = 0x2;
constexpr unsigned SIF_POS = 0x4;
constexpr unsigned SIF_DISABLENOSCROLL = 0x8;
constexpr unsigned SIF_TRACKPOS = 0x10;
constexpr unsigned SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

constexpr unsigned ESB_ENABLE_BOTH = 0;
constexpr unsigned ESB_DISABLE_LTUP = 1;
constexpr unsigned ESB_DISABLE_RTDN = 2;
constexpr unsigned ESB_DISABLE_BOTH = 3;

struct SCROLLINFO {
    uint32_t cbSize;
    uint32_t fMask;
    int32_t nMin;
    int32_t nMax;
    uint32_t nPage;
    int32_t nPos;
    int32_t nTrackPos;
};
static_assert(sizeof(SCROLLINFO) == 28);

constexpr uint32_t STATE_SYSTEM_UNAVAILABLE = 0x1;
constexpr uint32_t STATE_SYSTEM_PRESSED = 0x8;
constexpr uint32_t STATE_SYSTEM_INVISIBLE = 0x8000;

struct SCROLLBARINFO {
    uint32_t cbSize;
    int32_t left, top, right, bottom; // the bar in global coordinates
    int32_t dxyLineButton;            // arrow length
    int32_t xyThumbTop;               // thumb start and end along the bar
    int32_t xyThumbBottom;
    int32_t reserved;
    // bar, arrow 1, page area 1, thumb, page area 2, arrow 2
    uint32_t rgstate[6];
};
static_assert(sizeof(SCROLLBARINFO) == 60);

// Nearest integer, an exact half rounded towards zero (2.5 -> 2, -2.5 -> -2).
int RoundToInt(double value);

class CXeScrollBarBase : public QScrollBar {
    Q_OBJECT
public:
    enum Part { PartNone = 0, PartArrow1 = 1, PartArrow2 = 2, PartPage1 = 3, PartPage2 = 4, PartThumb = 5 };
    enum DrawState { StateDisabled = 1, StateNormal = 2, StatePressed = 3, StateHot = 4 };
    // Context menu commands.
    enum Command {
        CmdScrollUp = 4096, CmdScrollDown = 4097, CmdPageUp = 4098, CmdPageDown = 4099,
        CmdScrollHere = 4100, CmdTop = 4102, CmdBottom = 4103
    };
    static constexpr unsigned kTimerFirstRepeat = 1001; // 200 ms after the press
    static constexpr unsigned kTimerRepeat = 1002;      // every 50 ms after that
    static constexpr unsigned kTimerGripBlink = 1003;   // 500 ms while focused

    explicit CXeScrollBarBase(Qt::Orientation orientation, QWidget* parent = nullptr);
    ~CXeScrollBarBase() override;

    // Classic creation: vertical when `vertical`, placed at `rect` in `parent`
    // (the owner), `id` kept as the control id.
    bool Create(bool vertical, bool enabled, const QRect& rect, QWidget* parent, int id);
    int GetDlgCtrlID() const { return m_id; }

    // The classic scroll-bar calls.
    int SetScrollPos(int pos, bool redraw = true);          // returns the old position
    int GetScrollPos() const { return value(); }
    int SetScrollRange(int minPos, int maxPos, bool redraw = true); // old position when it moved, else 0
    void GetScrollRange(int* minPos, int* maxPos) const;
    int SetScrollInfo(const SCROLLINFO& info, bool redraw = true); // the position; 0 for a wrong cbSize
    bool GetScrollInfo(SCROLLINFO* info) const;             // false for a wrong cbSize
    bool EnableScrollBar(unsigned arrows = ESB_ENABLE_BOTH);
    bool GetScrollBarInfo(SCROLLBARINFO* info) const;       // false for a wrong cbSize
    int GetScrollLimit() const { return maximum(); }        // the top position
    int GetTrackPos() const { return m_trackPos; }

    // When set, user scrolls are only reported (scrollMessage) and the owner
    // moves the bar, as owners of classic scroll bars do; by default the bar
    // also scrolls itself the Qt way.
    void SetReportOnly(bool reportOnly) { m_reportOnly = reportOnly; }

    // Layout and hit testing, in widget coordinates.
    Part HitTest(const QPoint& pt) const;
    QRect GetPartRect(Part part, DrawState* state = nullptr) const;
    void RecalcLayout();
    bool CalcThumb(int track, int* offset, int* length);
    void MoveThumbTo(const QPoint& pt);
    double PixelsPerUnit() const { return m_pixelsPerUnit; }
    bool IsGripVisible() const { return m_gripVisible; }
    Part HotPart() const { return m_hotPart; }
    Part PressedPart() const { return m_pressedPart; }
    void SetArrowLength(int length) { m_arrowLength = length; RecalcLayout(); update(); }

    // Runs a context-menu command as if it had been picked at `pt`.
    void RunContextCommand(int command, const QPoint& pt);

signals:
    // What the owner gets for every scroll: WM_HSCROLL / WM_VSCROLL's code and position.
    void scrollMessage(int code, int position);
    // A right click on the bar, in global coordinates, before any context menu.
    void rightButtonPressed(const QPoint& globalPos);

protected:
    // Paints the bar; empty here, the skin draws.
    virtual void DrawScrollBar(QPainter& painter);
    // A right press; return true when the owner handled it (no context menu follows).
    virtual bool OnRButtonDown(const QPoint& pos);
    void SendScrollMsg(int code, int position = 0);

    bool IsHorizontal() const { return orientation() == Qt::Horizontal; }
    int Along(const QPoint& pt) const { return IsHorizontal() ? pt.x() : pt.y(); }

    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void sliderChange(SliderChange change) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void timerEvent(QTimerEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void OnTimer(unsigned id);
    void EndPress();
    void SetHotPart(Part part);
    void ApplyToSlider(int code, int position);
    int ClassicMax() const;
    void SetClassic(int minPos, int maxPos, int page, int pos);

    platform::WindowTimers m_timers{this};
    int m_id = 0;
    bool m_gripVisible = true;
    int m_trackPos = 0;
    bool m_disabledForNoScroll = false;
    bool m_dragging = false;
    bool m_scrollPending = false;
    bool m_reportOnly = false;
    bool m_suppressContextMenu = false;
    bool m_inClassicCall = false;
    Part m_hotPart = PartNone;
    Part m_pressedPart = PartNone;
    QPoint m_contextPoint;
    QPoint m_lastMouse{-1, -1};
    QRect m_client, m_thumb, m_arrow1, m_arrow2, m_page1, m_page2;
    double m_pixelsPerUnit = 0.0;
    int m_arrowLength = 0;
    int m_minThumbLength = 8;
    int m_grabOffset = 0;
};
