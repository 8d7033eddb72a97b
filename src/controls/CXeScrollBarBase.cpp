/*
 * Drives a QScrollBar through Win32-style calls and scroll codes, with its own layout, hit testing
 * and input handling. RecalcLayout turns range, page and value into part rectangles, which
 * painting and HitTest then read. Input becomes codes for SendScrollMsg, which emits them and,
 * unless the bar only reports, moves the slider; sliderChange then lays the parts out again. A
 * press goes from mousePressEvent through timer repeats or a drag to EndPress, which stops the
 * timers and sends the closing codes.
 */
#include "controls/CXeScrollBarBase.h"

#include "controls/DialogTemplate.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Nearest integer with an exact half rounded down (for the thumb's values).
int RoundHalfDown(double value) { return static_cast<int>(std::ceil(value - 0.5)); }

} // namespace

// Rounds an exact half toward zero on both sides: 2.5 gives 2 and -2.5 gives -2, where
// RoundHalfDown would give -3.
int RoundToInt(double value)
{
    return value >= 0 ? static_cast<int>(std::ceil(value - 0.5)) : static_cast<int>(std::floor(value + 0.5));
}

CXeScrollBarBase::CXeScrollBarBase(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent)
{
    setSingleStep(1);
    setPageStep(1);
    setRange(0, 0);
    setMouseTracking(true);
    // Qt no longer clears the background before painting, so DrawScrollBar has to cover the whole
    // widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    RecalcLayout();
}

CXeScrollBarBase::~CXeScrollBarBase() = default;

bool CXeScrollBarBase::Create(bool vertical, bool enabled, const QRect& rect, QWidget* parent, int id)
{
    setOrientation(vertical ? Qt::Vertical : Qt::Horizontal);
    // Moving a widget to another parent hides it in Qt, so the caller still has to show the bar.
    setParent(parent);
    setEnabled(enabled);
    setGeometry(rect);
    m_id = id;
    controls::SetDlgCtrlID(this, id);
    RecalcLayout();
    return true;
}

// --- classic calls -----------------------------------------------------------

int CXeScrollBarBase::ClassicMax() const { return maximum() + std::max(pageStep(), 1) - 1; }

// The inverse of ClassicMax: 0 to 99 with a page of 10 becomes a Qt range of 0 to 90. Callers must
// run RecalcLayout afterwards, because the flag set here keeps sliderChange from doing it.
void CXeScrollBarBase::SetClassic(int minPos, int maxPos, int page, int pos)
{
    const int top = page == 0 ? maxPos : maxPos - page + 1;
    // Range, page and value change one at a time; without the flag the layout would be computed
    // from a mix of old and new numbers.
    m_inClassicCall = true;
    setRange(minPos, std::max(top, minPos));
    setPageStep(page);
    setValue(std::clamp(pos, minPos, std::max(top, minPos)));
    m_inClassicCall = false;
}

int CXeScrollBarBase::SetScrollPos(int pos, bool redraw)
{
    const int old = value();
    // Only a bar that SetScrollInfo disabled for lack of anything to scroll is enabled again; one
    // disabled while this flag is clear stays disabled.
    if (m_disabledForNoScroll && !isEnabled()) {
        m_disabledForNoScroll = false;
        setEnabled(true);
    }
    setValue(std::clamp(pos, minimum(), maximum()));
    RecalcLayout();
    if (redraw)
        update();
    return old;
}

int CXeScrollBarBase::SetScrollRange(int minPos, int maxPos, bool redraw)
{
    const int old = value();
    maxPos = std::max(maxPos, minPos);
    // Computed in 64 bits because the full int range has more units than an int can hold.
    const long long span = static_cast<long long>(maxPos) - minPos + 1;
    const int page = static_cast<int>(std::min<long long>(pageStep(), span));
    SetClassic(minPos, maxPos, page, old);
    if (m_disabledForNoScroll && !isEnabled()) {
        m_disabledForNoScroll = false;
        setEnabled(true);
    }
    RecalcLayout();
    if (redraw)
        update();
    // The old position is returned only if the new range moved it. Position 50 with a page of 10
    // and a new range of 0 to 29 is clamped to 20, and 50 is returned.
    return value() != old ? old : 0;
}

void CXeScrollBarBase::GetScrollRange(int* minPos, int* maxPos) const
{
    if (minPos)
        *minPos = minimum();
    if (maxPos)
        *maxPos = ClassicMax();
}

int CXeScrollBarBase::SetScrollInfo(const SCROLLINFO& info, bool redraw)
{
    // A wrong size leaves the bar untouched. Otherwise fields not named in fMask keep the bar's
    // current numbers.
    if (info.cbSize != sizeof(SCROLLINFO))
        return 0;
    // 64 bits hold the unsigned nPage without it turning negative; it is cut to the number of
    // units before SetClassic narrows it to int.
    long long page = pageStep();
    int minPos = minimum();
    int maxPos = ClassicMax();
    int pos = value();
    if (info.fMask & SIF_PAGE)
        page = info.nPage;
    if (info.fMask & SIF_RANGE) {
        minPos = info.nMin;
        maxPos = info.nMax;
    }
    if (info.fMask & SIF_POS)
        pos = info.nPos;
    if (info.fMask & SIF_DISABLENOSCROLL) {
        const bool scrollable = page < static_cast<long long>(maxPos) - minPos;
        // Remembers who disabled the bar, so that SetScrollPos and SetScrollRange may enable it
        // again. The setEnabled call can trigger a layout from the old range; the RecalcLayout
        // below replaces it.
        m_disabledForNoScroll = !scrollable;
        setEnabled(scrollable);
    }
    maxPos = std::max(maxPos, minPos);
    page = std::min<long long>(page, static_cast<long long>(maxPos) - minPos + 1);
    SetClassic(minPos, maxPos, static_cast<int>(page), pos);
    RecalcLayout();
    if (redraw)
        update();
    return value();
}

bool CXeScrollBarBase::GetScrollInfo(SCROLLINFO* info) const
{
    // All fields are filled whatever fMask says. nTrackPos holds the last tracked position, also
    // after the drag has ended.
    if (!info || info->cbSize != sizeof(SCROLLINFO))
        return false;
    info->nMin = minimum();
    info->nMax = ClassicMax();
    info->nPage = static_cast<uint32_t>(pageStep());
    info->nPos = value();
    info->nTrackPos = m_trackPos;
    return true;
}

// Enabling works on the whole widget, so a single disable bit is enough to disable both arrows and
// the thumb.
bool CXeScrollBarBase::EnableScrollBar(unsigned arrows)
{
    setEnabled((arrows & ESB_DISABLE_BOTH) == 0);
    return true;
}

bool CXeScrollBarBase::GetScrollBarInfo(SCROLLBARINFO* info) const
{
    if (!info || info->cbSize != sizeof(SCROLLBARINFO))
        return false;
    const QRect global(mapToGlobal(m_client.topLeft()), m_client.size());
    info->left = global.left();
    info->top = global.top();
    // Right and bottom are exclusive here, one more than QRect::right() and QRect::bottom() would
    // return.
    info->right = global.left() + global.width();
    info->bottom = global.top() + global.height();
    info->dxyLineButton = IsHorizontal() ? m_arrow1.width() : m_arrow1.height();
    info->xyThumbTop = m_thumb.isEmpty() ? 0 : Along(m_thumb.topLeft());
    info->xyThumbBottom = m_thumb.isEmpty() ? 0 : Along(m_thumb.topLeft()) + (IsHorizontal() ? m_thumb.width() : m_thumb.height());
    info->reserved = 0;
    // Entry 0 stands for the bar as a whole; the others follow the parts from start to end.
    const Part order[6] = {PartNone, PartArrow1, PartPage1, PartThumb, PartPage2, PartArrow2};
    for (int i = 0; i < 6; ++i) {
        uint32_t state = 0;
        if (!isEnabled())
            state |= STATE_SYSTEM_UNAVAILABLE;
        // Entry 0 is left out because m_pressedPart is also PartNone while nothing is pressed,
        // which would mark the whole bar as pressed.
        if (i > 0 && order[i] == m_pressedPart)
            state |= STATE_SYSTEM_PRESSED;
        if ((order[i] == PartPage1 || order[i] == PartPage2 || order[i] == PartThumb) && GetPartRect(order[i]).isEmpty())
            state |= STATE_SYSTEM_INVISIBLE;
        info->rgstate[i] = state;
    }
    return true;
}

// --- layout ------------------------------------------------------------------

namespace {

struct Span {
    int start;
    int length;
    // One past the last pixel, so the next part can start exactly here.
    int end() const { return start + length; }
};

} // namespace

// Must run after any change of size, enabled state, range, page or value, since the stored
// rectangles are not computed on demand. Parts that do not fit become empty rectangles, which the
// readers test for.
void CXeScrollBarBase::RecalcLayout()
{
    const bool horizontal = IsHorizontal();
    m_client = rect();
    const int length = horizontal ? m_client.width() : m_client.height();
    const int thickness = horizontal ? m_client.height() : m_client.width();
    auto make = [&](Span s) {
        return s.length <= 0 ? QRect() : horizontal ? QRect(s.start, 0, s.length, thickness) : QRect(0, s.start, thickness, s.length);
    };
    int a = m_arrowLength ? m_arrowLength : thickness;
    // On a bar too short for both arrows they share the length: 25 pixels give two arrows of 12
    // and a track of 1.
    if (length < 2 * a)
        a = length / 2;
    m_arrow1 = make({0, a});
    m_arrow2 = make({length - a, a});
    m_thumb = QRect();
    int offset = 0;
    int thumbLength = 0;
    if (CalcThumb(length - 2 * a, &offset, &thumbLength)) {
        const Span thumb{a + offset, thumbLength};
        m_thumb = make(thumb);
        m_page1 = make({a, thumb.start - a});
        m_page2 = make({thumb.end(), length - a - thumb.end()});
    } else {
        // Without a thumb the whole track becomes the first page area, so no gap is left
        // unpainted.
        m_page1 = make({a, length - 2 * a});
        m_page2 = QRect();
    }
}

// Scales the value range to the track and stores the scale for converting mouse positions back. A
// track of 200 for 0 to 99 with a page of 10 gives 2 pixels per unit; at value 45 the thumb starts
// at 90 and is 20 long, if the minimum length allows. Returns false for a disabled bar or a track
// no longer than the minimum thumb.
bool CXeScrollBarBase::CalcThumb(int track, int* offset, int* length)
{
    if (!isEnabled() || track <= m_minThumbLength)
        return false;
    // Both ends count as units, hence the + 1, which also keeps the divisor above zero.
    const double units = std::fabs(static_cast<double>(ClassicMax()) - minimum()) + 1.0;
    m_pixelsPerUnit = track / units;
    int off = RoundHalfDown(m_pixelsPerUnit * (value() - minimum()));
    int len = RoundHalfDown(m_pixelsPerUnit * static_cast<unsigned>(pageStep()));
    if (len < m_minThumbLength) {
        // Lengthening the thumb must not push it past the track, so the start moves back in
        // proportion. With a track of 200 and a minimum of 8, a thumb of 4 at 196 moves back by 4
        // to 192 and still ends at 200.
        off -= RoundHalfDown(static_cast<double>(off) * (m_minThumbLength - len) / track);
        len = m_minThumbLength;
    }
    off = std::max(0, std::min(off, track - len));
    len = std::min(len, track - off);
    *offset = off;
    *length = len;
    return true;
}

// Places the thumb by pixels instead of by value, so it follows the cursor smoothly when one unit
// spans many pixels. The page areas are resized with it; the slider value is not touched.
void CXeScrollBarBase::MoveThumbTo(const QPoint& pt)
{
    if (m_thumb.isEmpty())
        return;
    const bool horizontal = IsHorizontal();
    const int thumbLength = horizontal ? m_thumb.width() : m_thumb.height();
    const int trackStart = horizontal ? m_arrow1.x() + m_arrow1.width() : m_arrow1.y() + m_arrow1.height();
    const int trackEnd = m_arrow2.isEmpty() ? Along(QPoint(m_client.width(), m_client.height()))
                                            : (horizontal ? m_arrow2.x() : m_arrow2.y());
    // The grab offset keeps the pressed spot of the thumb under the cursor, and the limits keep
    // the thumb between the arrows.
    const int start = std::max(trackStart, std::min(Along(pt) - m_grabOffset, trackEnd - thumbLength));
    const int thickness = horizontal ? m_client.height() : m_client.width();
    auto make = [&](int s, int len) {
        return len <= 0 ? QRect() : horizontal ? QRect(s, 0, len, thickness) : QRect(0, s, thickness, len);
    };
    m_thumb = make(start, thumbLength);
    m_page1 = make(trackStart, start - trackStart);
    m_page2 = make(start + thumbLength, trackEnd - start - thumbLength);
}

CXeScrollBarBase::Part CXeScrollBarBase::HitTest(const QPoint& pt) const
{
    // While a button is held, move events arrive from outside the widget too; PartNone for those
    // clears the hot part and pauses the repeat.
    if (!m_client.contains(pt))
        return PartNone;
    if (m_thumb.contains(pt))
        return PartThumb;
    if (m_arrow1.contains(pt))
        return PartArrow1;
    if (m_arrow2.contains(pt))
        return PartArrow2;
    if (m_page1.contains(pt))
        return PartPage1;
    if (m_page2.contains(pt))
        return PartPage2;
    return PartNone;
}

QRect CXeScrollBarBase::GetPartRect(Part part, DrawState* state) const
{
    QRect r;
    switch (part) {
    case PartArrow1: r = m_arrow1; break;
    case PartArrow2: r = m_arrow2; break;
    case PartPage1: r = m_page1; break;
    case PartPage2: r = m_page2; break;
    case PartThumb: r = m_thumb; break;
    default: break;
    }
    // Disabled wins over pressed, and pressed over hot, so a pressed part keeps its look while the
    // cursor is on it.
    if (state)
        *state = !isEnabled() ? StateDisabled : part == m_pressedPart ? StatePressed : part == m_hotPart ? StateHot : StateNormal;
    return r;
}

// --- reporting ---------------------------------------------------------------

void CXeScrollBarBase::SendScrollMsg(int code, int position)
{
    // The signal goes out before the slider moves, so a directly connected receiver still reads
    // the old value(). In report-only mode the receiver has to move the slider itself.
    emit scrollMessage(code, position);
    if (!m_reportOnly)
        ApplyToSlider(code, position);
}

void CXeScrollBarBase::ApplyToSlider(int code, int position)
{
    // Codes without a case, such as SB_ENDSCROLL, are only reported.
    switch (code) {
    case SB_LINEUP: triggerAction(SliderSingleStepSub); break;
    case SB_LINEDOWN: triggerAction(SliderSingleStepAdd); break;
    case SB_PAGEUP: triggerAction(SliderPageStepSub); break;
    case SB_PAGEDOWN: triggerAction(SliderPageStepAdd); break;
    case SB_TOP: triggerAction(SliderToMinimum); break;
    case SB_BOTTOM: triggerAction(SliderToMaximum); break;
    // setSliderPosition respects Qt's tracking property: with tracking off the value waits until
    // SB_THUMBPOSITION sets it at the end of the drag.
    case SB_THUMBTRACK: setSliderPosition(position); break;
    case SB_THUMBPOSITION: setValue(position); break;
    default: break;
    }
}

// --- events ------------------------------------------------------------------

void CXeScrollBarBase::DrawScrollBar(QPainter&) {}

// QScrollBar::paintEvent is not called, as it would draw the style's own bar.
void CXeScrollBarBase::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DrawScrollBar(painter);
}

void CXeScrollBarBase::resizeEvent(QResizeEvent* e)
{
    QScrollBar::resizeEvent(e);
    RecalcLayout();
}

void CXeScrollBarBase::changeEvent(QEvent* e)
{
    QScrollBar::changeEvent(e);
    if (e->type() == QEvent::EnabledChange) {
        // A disabled bar has no thumb, so switching the state changes the rectangles and not just
        // the colours.
        RecalcLayout();
        update();
    }
}

// Catches changes made through plain Qt calls such as setValue or setRange, which do not pass
// through the classic methods.
void CXeScrollBarBase::sliderChange(SliderChange change)
{
    QScrollBar::sliderChange(change);
    if (!m_inClassicCall)
        RecalcLayout();
}

// The blinking grip marks the focus. It starts hidden so that the change shows at once instead of
// at the first timer tick.
void CXeScrollBarBase::focusInEvent(QFocusEvent*)
{
    m_gripVisible = false;
    m_timers.SetTimer(kTimerGripBlink, 500);
    update();
}

void CXeScrollBarBase::focusOutEvent(QFocusEvent*)
{
    m_gripVisible = true;
    m_timers.KillTimer(kTimerGripBlink);
    update();
}

void CXeScrollBarBase::keyPressEvent(QKeyEvent* e)
{
    // Arrow keys work the same in both orientations. Other keys are ignored so that Qt offers them
    // to the parent.
    int code = -1;
    switch (e->key()) {
    case Qt::Key_PageUp: code = SB_PAGEUP; break;
    case Qt::Key_PageDown: code = SB_PAGEDOWN; break;
    case Qt::Key_End: code = SB_BOTTOM; break;
    case Qt::Key_Home: code = SB_TOP; break;
    case Qt::Key_Left:
    case Qt::Key_Up: code = SB_LINEUP; break;
    case Qt::Key_Right:
    case Qt::Key_Down: code = SB_LINEDOWN; break;
    default: e->ignore(); return;
    }
    SendScrollMsg(code, 0);
    // Held keys send repeated presses; the flag lets the final release report one SB_ENDSCROLL for
    // all of them.
    m_scrollPending = true;
}

void CXeScrollBarBase::keyReleaseEvent(QKeyEvent* e)
{
    // Auto-repeat also produces releases, which must not end the scroll while the key is still
    // down.
    if (e->isAutoRepeat() || !m_scrollPending) {
        e->ignore();
        return;
    }
    SendScrollMsg(SB_ENDSCROLL, 0);
    m_scrollPending = false;
}

void CXeScrollBarBase::mousePressEvent(QMouseEvent* e)
{
    const QPoint pt = e->position().toPoint();
    m_lastMouse = pt;
    if (e->button() == Qt::RightButton) {
        // A true result makes contextMenuEvent skip the next menu.
        m_suppressContextMenu = OnRButtonDown(pt);
        return;
    }
    if (e->button() != Qt::LeftButton)
        return;
    if (focusPolicy() & Qt::TabFocus)
        setFocus(Qt::MouseFocusReason);
    // The pressed part stays fixed until EndPress, even if the cursor leaves it. Arrows and page
    // areas scroll once right away; the thumb sends nothing until the mouse moves.
    m_pressedPart = HitTest(pt);
    switch (m_pressedPart) {
    case PartArrow1: SendScrollMsg(SB_LINEUP); break;
    case PartArrow2: SendScrollMsg(SB_LINEDOWN); break;
    case PartPage1: SendScrollMsg(SB_PAGEUP); break;
    case PartPage2: SendScrollMsg(SB_PAGEDOWN); break;
    case PartThumb:
        // A thumb starting at 60 and pressed at 65 gives an offset of 5, which the drag subtracts
        // again.
        m_grabOffset = Along(pt) - Along(m_thumb.topLeft());
        if (!m_reportOnly)
            setSliderDown(true);
        break;
    default: break;
    }
    // The range test relies on the order of the Part values: arrows and page areas lie inside it,
    // PartNone and PartThumb outside. Only the former repeat.
    if (m_pressedPart >= PartArrow1 && m_pressedPart <= PartPage2) {
        m_scrollPending = true;
        m_timers.SetTimer(kTimerFirstRepeat, 200);
    }
    update();
}

void CXeScrollBarBase::mouseDoubleClickEvent(QMouseEvent* e)
{
    // A double click arrives as Press, Release, DblClick, Release: the
    // double click is the second press.
    mousePressEvent(e);
}

void CXeScrollBarBase::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pt = e->position().toPoint();
    m_lastMouse = pt;
    SetHotPart(HitTest(pt));
    if (m_pressedPart != PartThumb || m_pixelsPerUnit <= 0)
        return;
    const int trackStart = Along(m_arrow1.topLeft()) + (IsHorizontal() ? m_arrow1.width() : m_arrow1.height());
    // Where the thumb would start, in pixels from the track's start. With the track at 17, an
    // offset of 5 and 2 pixels per unit, a cursor at 62 gives 40, so the position is minimum + 20.
    const double d = Along(pt) - m_grabOffset - trackStart;
    const int pos = std::clamp(minimum() + RoundToInt(d / m_pixelsPerUnit), minimum(), maximum());
    // Moves within one unit are not reported again. The first move is, even if it matches the
    // position left by an earlier drag.
    if (!m_dragging || pos != m_trackPos) {
        m_dragging = true;
        m_trackPos = pos;
        m_scrollPending = true;
        SendScrollMsg(SB_THUMBTRACK, pos);
    }
    const QRect before = m_thumb;
    // Must follow the message: the slider change it causes lays the thumb out by value, and this
    // puts it back under the cursor.
    MoveThumbTo(pt);
    if (m_thumb != before)
        update();
}

void CXeScrollBarBase::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    EndPress();
}

void CXeScrollBarBase::hideEvent(QHideEvent* e)
{
    // Losing the window while pressed ends the press, as a cancelled mode does.
    if (m_pressedPart != PartNone)
        EndPress();
    QScrollBar::hideEvent(e);
}

// Each flag is cleared before its message is sent, so a receiver that hides the bar and so
// re-enters this method does not cause the message to be sent twice. SB_ENDSCROLL comes last,
// after the final position.
void CXeScrollBarBase::EndPress()
{
    m_timers.KillTimer(kTimerFirstRepeat);
    m_timers.KillTimer(kTimerRepeat);
    const bool wasThumb = m_pressedPart == PartThumb;
    m_pressedPart = PartNone;
    if (m_dragging) {
        m_dragging = false;
        SendScrollMsg(SB_THUMBPOSITION, m_trackPos);
        // Moves the thumb from its cursor position to that of the value. If the value was already
        // reached while dragging, setValue changes nothing and sliderChange would not do this.
        RecalcLayout();
    }
    if (wasThumb && isSliderDown())
        setSliderDown(false);
    if (m_scrollPending) {
        m_scrollPending = false;
        SendScrollMsg(SB_ENDSCROLL, 0);
    }
    update();
}

void CXeScrollBarBase::leaveEvent(QEvent* e)
{
    QScrollBar::leaveEvent(e);
    SetHotPart(PartNone);
}

void CXeScrollBarBase::SetHotPart(Part part)
{
    // Mouse moves call this constantly; only a change of part needs a repaint.
    if (part == m_hotPart)
        return;
    m_hotPart = part;
    update();
}

void CXeScrollBarBase::wheelEvent(QWheelEvent* e)
{
    // Leaves the wheel to the parent, which may scroll vertically.
    if (IsHorizontal()) {
        e->ignore();
        return;
    }
    const int delta = e->angleDelta().y();
    if (delta >= 120) {
        // A delta of 240 sends two line steps, followed by a single SB_ENDSCROLL for the whole
        // event.
        for (int i = 0; i < delta / 120; ++i)
            SendScrollMsg(SB_LINEUP);
        SendScrollMsg(SB_ENDSCROLL);
    } else if (delta <= -120) {
        for (int i = 0; i < -delta / 120; ++i)
            SendScrollMsg(SB_LINEDOWN);
        SendScrollMsg(SB_ENDSCROLL);
    }
    e->accept();
}

void CXeScrollBarBase::timerEvent(QTimerEvent* e)
{
    // Timers not started through m_timers belong to QScrollBar and are passed on.
    if (const auto id = m_timers.IdOf(e->timerId()))
        OnTimer(*id);
    else
        QScrollBar::timerEvent(e);
}

void CXeScrollBarBase::OnTimer(unsigned id)
{
    // The first tick swaps the initial delay for the faster repeat and also scrolls, since the
    // next test accepts both ids.
    if (id == kTimerFirstRepeat) {
        m_timers.KillTimer(kTimerFirstRepeat);
        m_timers.SetTimer(kTimerRepeat, 50);
    }
    if (id == kTimerFirstRepeat || id == kTimerRepeat) {
        // Tested again because the thumb moves under a resting cursor: once it reaches the cursor,
        // the hit is PartThumb instead of the page area and paging stops there. The timer keeps
        // running, so returning to the part resumes the repeat.
        SetHotPart(HitTest(m_lastMouse));
        if (m_pressedPart != m_hotPart)
            return; // the cursor left the part: the repeat pauses
        switch (m_pressedPart) {
        case PartArrow1: SendScrollMsg(SB_LINEUP); break;
        case PartArrow2: SendScrollMsg(SB_LINEDOWN); break;
        case PartPage1: SendScrollMsg(SB_PAGEUP); break;
        case PartPage2: SendScrollMsg(SB_PAGEDOWN); break;
        default: break;
        }
    } else if (id == kTimerGripBlink) {
        // During a scroll the grip stays visible instead of blinking.
        if (m_scrollPending) {
            if (!m_gripVisible) {
                m_gripVisible = true;
                update();
            }
        } else {
            m_gripVisible = !m_gripVisible;
            update();
        }
    }
}

bool CXeScrollBarBase::OnRButtonDown(const QPoint& pos)
{
    emit rightButtonPressed(mapToGlobal(pos));
    return false;
}

void CXeScrollBarBase::contextMenuEvent(QContextMenuEvent* e)
{
    // The suppression holds for one menu only.
    if (m_suppressContextMenu) {
        m_suppressContextMenu = false;
        return;
    }
    m_contextPoint = e->pos();
    const bool vertical = !IsHorizontal();
    QMenu menu(this);
    // Orientation changes only the labels; the command ids are shared, so RunContextCommand needs
    // no distinction.
    auto add = [&](int id, const char* verticalText, const char* horizontalText) {
        menu.addAction(QString::fromLatin1(vertical ? verticalText : horizontalText))->setData(id);
    };
    add(CmdScrollHere, "Scroll Here", "Scroll Here");
    menu.addSeparator();
    add(CmdTop, "Top", "Left Edge");
    add(CmdBottom, "Bottom", "Right Edge");
    menu.addSeparator();
    add(CmdPageUp, "Page Up", "Page Left");
    add(CmdPageDown, "Page Down", "Page Right");
    menu.addSeparator();
    add(CmdScrollUp, "Scroll Up", "Scroll Left");
    add(CmdScrollDown, "Scroll Down", "Scroll Right");
    // exec returns null when the menu is dismissed, and then nothing is sent.
    if (QAction* chosen = menu.exec(e->globalPos()))
        RunContextCommand(chosen->data().toInt(), m_contextPoint);
}

void CXeScrollBarBase::RunContextCommand(int command, const QPoint& pt)
{
    m_contextPoint = pt;
    int code = -1;
    switch (command) {
    case CmdScrollUp: code = SB_LINEUP; break;
    case CmdScrollDown: code = SB_LINEDOWN; break;
    case CmdPageUp: code = SB_PAGEUP; break;
    case CmdPageDown: code = SB_PAGEDOWN; break;
    case CmdTop: code = SB_TOP; break;
    case CmdBottom: code = SB_BOTTOM; break;
    case CmdScrollHere:
        if (!m_client.isEmpty() && m_pixelsPerUnit > 0) {
            const int trackStart = Along(m_arrow1.topLeft()) + (IsHorizontal() ? m_arrow1.width() : m_arrow1.height());
            // A point on the first arrow counts as the track's start. The thumb's start, not its
            // middle, goes to the point: 40 pixels into the track at 2 pixels per unit gives
            // minimum + 20.
            const double d = std::max(0, Along(pt) - trackStart);
            m_trackPos = std::clamp(minimum() + RoundToInt(d / m_pixelsPerUnit), minimum(), maximum());
            SendScrollMsg(SB_THUMBPOSITION, m_trackPos);
            SendScrollMsg(SB_ENDSCROLL);
        }
        // This command has already sent its own pair of messages, so it must not reach the shared
        // ones below.
        return;
    default: return;
    }
    SendScrollMsg(code);
    SendScrollMsg(SB_ENDSCROLL);
}
