#include "gridkit/UGCtrl.h"

#include "gridkit/UGGrid.h"
#include "gridkit/UGKeys.h"
#include "gridkit/UGScrollBars.h"
#include "gridkit/UGScrollBarsX.h"
#include "controls/DialogTemplate.h"
#include "platform/Fonts.h"
#include "platform/QtColor.h"

#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTabBar>

#include <algorithm>

namespace gridkit {
namespace {

constexpr int kBarThickness = 17;
constexpr int kMaxDirtyRects = 64;
constexpr int kSizingSlop = 3;
constexpr int kDefaultTabWidth = 75;

using platform::ToQColor;

NumberLocale UserNumberLocale()
{
    const QLocale loc;
    NumberLocale n;
    n.decimalPoint = loc.decimalPoint().toStdString();
    n.groupSeparator = loc.groupSeparator().toStdString();
    n.negativeSign = loc.negativeSign().toStdString();
    return n;
}

} // namespace

CUGCtrl::CUGCtrl(QWidget* parent)
    : QWidget(parent)
    , m_normalType(std::make_unique<CUGCellType>())
    , m_checkType(std::make_unique<CUGCheckBoxType>())
{
    AddCellType(m_normalType.get());
    AddCellType(m_checkType.get());
    m_model.SetNumberLocale(UserNumberLocale());
    m_model.AddObserver(this);
    setFocusPolicy(Qt::NoFocus);
}

CUGCtrl::~CUGCtrl()
{
    m_model.RemoveObserver(this);
}

// ---------------------------------------------------------------- creation

void CUGCtrl::UseSkinnedScrollBars(bool on)
{
    m_useSkinned = on; // the bars are chosen in FinishCreate only
}

bool CUGCtrl::CreateGrid(const QRect& rect, QWidget* parent, int id)
{
    if (m_created)
        return false;
    if (parent)
        setParent(parent);
    setGeometry(rect);
    m_id = id;
    controls::SetDlgCtrlID(this, id);
    FinishCreate();
    show();
    return true;
}

bool CUGCtrl::AttachGrid(QWidget* dialog, int id)
{
    if (!dialog || m_created)
        return false;
    for (QWidget* w : dialog->findChildren<QWidget*>())
        if (w != this && controls::GetDlgCtrlID(w) == id)
            return AttachGridTo(w);
    return false;
}

bool CUGCtrl::AttachGridTo(QWidget* placeholder)
{
    if (!placeholder || m_created)
        return false;
    const QRect rect = placeholder->geometry();
    const int id = controls::GetDlgCtrlID(placeholder);
    placeholder->hide();
    if (!CreateGrid(rect, placeholder->parentWidget(), id))
        return false;
    // The grid takes the placeholder's place among its siblings and its id,
    // so whatever looks controls up by id or in creation order finds the grid.
    stackUnder(placeholder);
    controls::SetDlgCtrlID(placeholder, 0);
    return true;
}

void CUGCtrl::FinishCreate()
{
    m_grid = new CUGGrid(this);
    m_tabs = new QTabBar(this);
    m_tabs->setShape(QTabBar::RoundedSouth);
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    m_tabs->setFocusPolicy(Qt::NoFocus);
    m_tabs->hide();
    for (const std::string& label : m_pendingTabLabels)
        m_tabs->addTab(QString::fromStdString(label));
    m_pendingTabLabels.clear();
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0 && index < GetNumberTabs())
            OnTabSelected(m_tabIds[static_cast<size_t>(index)]);
    });
    // Exactly one pair exists as windows: the skinned one or the plain one.
    if (!m_useSkinned || !CreateSkinnedScrollBars(this, &m_vBar, &m_hBar)) {
        m_vBar = new CUGVScroll(this);
        m_hBar = new CUGHScroll(this);
    }
    m_corner = new QWidget(this);
    m_corner->setAutoFillBackground(true);
    m_created = true;
    OnSetup();
    OnSheetSetup(0);
    AdjustComponentSizes();
    SyncScrollBars();
}

QWidget* CUGCtrl::GetScrollBarCtrl(int bar) const
{
    IUGScrollBar* b = bar == SB_VERT ? m_vBar : (bar == SB_HORZ ? m_hBar : nullptr);
    return b ? b->Widget() : nullptr;
}

QWidget* CUGCtrl::GetGridWidget() const
{
    return m_grid;
}

void CUGCtrl::AdjustComponentSizes()
{
    if (!m_created)
        return;
    const int w = width();
    const int h = height();
    const int bar = kBarThickness;
    const int gridW = std::max(0, w - bar);
    const int gridH = std::max(0, h - bar);
    m_grid->setGeometry(0, 0, gridW, gridH);
    int tabW = 0;
    if (GetNumberTabs() > 0) {
        tabW = std::min(gridW, m_tabWidth > 0 ? m_tabWidth : kDefaultTabWidth);
        m_tabs->setGeometry(0, gridH, tabW, bar);
        m_tabs->show();
    } else {
        m_tabs->hide();
    }
    m_vBar->Widget()->setGeometry(gridW, 0, bar, gridH);
    m_hBar->Widget()->setGeometry(tabW, gridH, std::max(0, gridW - tabW), bar);
    m_corner->setGeometry(gridW, gridH, bar, bar);
    m_vBar->Widget()->show();
    m_hBar->Widget()->show();
}

void CUGCtrl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_created) {
        AdjustComponentSizes();
        m_vBar->ResetSync();
        m_hBar->ResetSync();
        SetTopRow(m_topRow);
        SetLeftCol(m_leftCol);
        SyncScrollBars();
    }
    OnSize(width(), height());
}

int CUGCtrl::GetVScrollWidth() const
{
    return m_vBar ? m_vBar->Widget()->width() : kBarThickness;
}

// ---------------------------------------------------------------- tabs

int CUGCtrl::AddTab(const std::string& label, long id)
{
    m_tabIds.push_back(id);
    if (!m_tabs) {
        // Tabs come with the window; until then the label waits for it.
        m_pendingTabLabels.push_back(label);
        return GetNumberTabs() - 1;
    }
    const QSignalBlocker block(m_tabs);
    m_tabs->addTab(QString::fromStdString(label));
    AdjustComponentSizes();
    return GetNumberTabs() - 1;
}

long CUGCtrl::GetCurrentTab() const
{
    const int i = m_tabs ? m_tabs->currentIndex() : -1;
    return i >= 0 && i < GetNumberTabs() ? m_tabIds[static_cast<size_t>(i)] : -1;
}

bool CUGCtrl::SetCurrentTab(long id)
{
    const auto it = std::find(m_tabIds.begin(), m_tabIds.end(), id);
    if (it == m_tabIds.end() || !m_tabs)
        return false;
    m_tabs->setCurrentIndex(static_cast<int>(it - m_tabIds.begin()));
    return true;
}

void CUGCtrl::SetTabWidth(int width)
{
    m_tabWidth = std::max(0, width);
    AdjustComponentSizes();
}

// ---------------------------------------------------------------- fonts and types

QFont CUGCtrl::GetQFont(int index) const
{
    if (m_fontCacheFor != m_model.GetNumberFonts()) {
        m_fontCache.clear();
        for (int i = 0; i < m_model.GetNumberFonts(); ++i) {
            const FontInfo* f = m_model.GetFont(i);
            m_fontCache.push_back(platform::MakeFont(QString::fromStdString(f->face), std::max(1, f->height),
                                                     std::clamp(f->weight, 100, 900)));
        }
        m_fontCacheFor = m_model.GetNumberFonts();
    }
    if (index >= 0 && index < static_cast<int>(m_fontCache.size()))
        return m_fontCache[static_cast<size_t>(index)];
    return font();
}

int CUGCtrl::AddCellType(CUGCellType* type)
{
    if (!type)
        return -1;
    const auto it = std::find(m_types.begin(), m_types.end(), type);
    if (it != m_types.end())
        return static_cast<int>(it - m_types.begin());
    type->m_id = static_cast<int>(m_types.size());
    m_types.push_back(type);
    return type->m_id;
}

CUGCellType* CUGCtrl::GetCellType(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_types.size()))
        return m_types[0];
    return m_types[static_cast<size_t>(index)];
}

// ---------------------------------------------------------------- geometry

int CUGCtrl::ScrollAreaLeft() const
{
    int x = m_model.GetSideHeadingWidth();
    for (int c = 0; c < m_model.GetLockedColumns(); ++c)
        x += m_model.GetColWidth(c);
    return x;
}

int CUGCtrl::ColX(int col) const
{
    const int locked = m_model.GetLockedColumns();
    if (col < locked) {
        int x = m_model.GetSideHeadingWidth();
        for (int c = 0; c < col; ++c)
            x += m_model.GetColWidth(c);
        return x;
    }
    int x = ScrollAreaLeft();
    if (col >= m_leftCol) {
        for (int c = m_leftCol; c < col; ++c)
            x += m_model.GetColWidth(c);
    } else {
        for (int c = col; c < m_leftCol; ++c)
            x -= m_model.GetColWidth(c);
    }
    return x;
}

bool CUGCtrl::GetCellRect(int col, int row, QRect* rect) const
{
    if (!m_created || col < 0 || col >= GetNumberCols() || row < -1 || row >= GetNumberRows())
        return false;
    int c1 = col, c2 = col;
    if (row >= 0)
        m_model.GetJoinRange(col, row, &c1, &c2);
    const int x = ColX(c1);
    const int w = ColX(c2) + m_model.GetColWidth(c2) - x;
    int y = 0;
    int h = m_model.GetTopHeadingHeight();
    if (row >= 0) {
        if (row < m_topRow)
            return false;
        y = h + static_cast<int>(m_model.GetRowTop(row) - m_model.GetRowTop(m_topRow));
        h = m_model.GetRowHeight(row);
    }
    *rect = QRect(x, y, w, h);
    if (c2 >= m_model.GetLockedColumns() && x + w <= ScrollAreaLeft())
        return false;
    return rect->intersects(m_grid->rect());
}

int CUGCtrl::HitTestColumn(int x) const
{
    const int cols = GetNumberCols();
    const int locked = m_model.GetLockedColumns();
    if (x < m_model.GetSideHeadingWidth())
        return -1;
    for (int c = 0; c < locked; ++c)
        if (x < ColX(c) + m_model.GetColWidth(c))
            return c;
    for (int c = m_leftCol; c < cols; ++c) {
        const int right = ColX(c) + m_model.GetColWidth(c);
        if (x < right)
            return c;
    }
    return -1;
}

int CUGCtrl::HitTestRow(int y) const
{
    const int th = m_model.GetTopHeadingHeight();
    if (y < th)
        return -1;
    const int row = m_model.GetRowAt(m_model.GetRowTop(m_topRow) + (y - th));
    return row;
}

int CUGCtrl::GetVisibleRowCount() const
{
    if (!m_grid)
        return 0;
    const long long avail = m_grid->height() - m_model.GetTopHeadingHeight();
    int n = 0;
    const long long base = m_model.GetRowTop(m_topRow);
    for (int r = m_topRow; r < GetNumberRows(); ++r) {
        if (m_model.GetRowTop(r + 1) - base > avail)
            break;
        ++n;
    }
    return n;
}

int CUGCtrl::MaxTopRow() const
{
    const int rows = GetNumberRows();
    if (!m_grid || rows == 0)
        return 0;
    const long long avail = m_grid->height() - m_model.GetTopHeadingHeight();
    const long long total = m_model.GetRowTop(rows);
    if (total <= avail)
        return 0;
    int t = m_model.GetRowAt(total - avail);
    if (t < 0)
        return rows - 1;
    if (m_model.GetRowTop(t) < total - avail)
        ++t;
    return std::min(t, rows - 1);
}

int CUGCtrl::MaxLeftCol() const
{
    const int cols = GetNumberCols();
    const int locked = m_model.GetLockedColumns();
    if (!m_grid || cols <= locked)
        return locked;
    const int avail = m_grid->width() - ScrollAreaLeft();
    int sum = 0;
    int c = cols - 1;
    while (c > locked && sum + m_model.GetColWidth(c) + m_model.GetColWidth(c - 1) <= avail) {
        sum += m_model.GetColWidth(c);
        --c;
    }
    if (sum + m_model.GetColWidth(c) > avail && c < cols - 1)
        ++c;
    return std::max(locked, c);
}

void CUGCtrl::SetTopRow(int row)
{
    row = std::clamp(row, 0, MaxTopRow());
    if (row == m_topRow)
        return;
    m_topRow = row;
    m_dirtyAll = true;
    ScheduleFlush();
    if (m_vBar)
        m_vBar->SyncWithGrid();
}

void CUGCtrl::SetLeftCol(int col)
{
    col = std::clamp(col, m_model.GetLockedColumns(), MaxLeftCol());
    if (col == m_leftCol)
        return;
    m_leftCol = col;
    m_dirtyAll = true;
    ScheduleFlush();
    if (m_hBar)
        m_hBar->SyncWithGrid();
}

void CUGCtrl::SetVScrollMode(int mode)
{
    m_vScrollMode = mode;
    if (m_vBar)
        m_vBar->SyncWithGrid();
}

void CUGCtrl::EnsureVisible(int col, int row)
{
    if (!m_created)
        return;
    if (row >= 0) {
        if (row < m_topRow) {
            SetTopRow(row);
        } else {
            const long long avail = m_grid->height() - m_model.GetTopHeadingHeight();
            const long long bottom = m_model.GetRowTop(row + 1) - m_model.GetRowTop(m_topRow);
            if (bottom > avail) {
                int t = m_topRow;
                while (t < row && m_model.GetRowTop(row + 1) - m_model.GetRowTop(t) > avail)
                    ++t;
                SetTopRow(t);
            }
        }
    }
    if (col >= m_model.GetLockedColumns()) {
        if (col < m_leftCol) {
            SetLeftCol(col);
        } else {
            int c = m_leftCol;
            while (c < col && ColX(col) + m_model.GetColWidth(col) > m_grid->width()) {
                ++c;
                SetLeftCol(c);
                if (m_leftCol != c)
                    break;
            }
        }
    }
}

void CUGCtrl::SyncScrollBars()
{
    if (!m_created)
        return;
    m_vBar->SyncWithGrid();
    m_hBar->SyncWithGrid();
}

void CUGCtrl::OnVScroll(int code, int pos)
{
    if (m_vBar)
        m_vBar->Scroll(code, pos);
}

void CUGCtrl::OnHScroll(int code, int pos)
{
    const int left = m_leftCol;
    const int page = std::max(1, m_hBar ? m_hBar->GetInfo().page : 1);
    switch (code) {
    case ScrollLineUp: SetLeftCol(left - 1); break;
    case ScrollLineDown: SetLeftCol(left + 1); break;
    case ScrollPageUp: SetLeftCol(left - page); break;
    case ScrollPageDown: SetLeftCol(left + page); break;
    case ScrollTop: SetLeftCol(0); break;
    case ScrollBottom: SetLeftCol(GetNumberCols()); break;
    case ScrollThumbPosition:
    case ScrollThumbTrack: SetLeftCol(m_model.GetLockedColumns() + pos); break;
    default: break;
    }
}

// ---------------------------------------------------------------- selection

bool CUGCtrl::GotoCell(int col, int row)
{
    if (col < 0 || col >= GetNumberCols() || row < 0 || row >= GetNumberRows())
        return false;
    const int old = m_model.SetCurrentCell(col, row);
    EnsureVisible(col, row);
    if (old != row)
        OnRowChange(old, row);
    return true;
}

void CUGCtrl::MoveCurrent(int col, int row, bool add, bool extend)
{
    if (GetNumberRows() == 0 || GetNumberCols() == 0)
        return;
    col = std::clamp(col, 0, GetNumberCols() - 1);
    row = std::clamp(row, 0, GetNumberRows() - 1);
    const int old = m_model.SetCurrentCell(col, row);
    m_model.SelectCell(col, row, add, extend);
    EnsureVisible(col, row);
    if (old != row)
        OnRowChange(old, row);
}

void CUGCtrl::SetGridFocus()
{
    if (m_grid)
        m_grid->setFocus(Qt::OtherFocusReason);
}

void CUGCtrl::MoveDialogFocus(bool next)
{
    QWidget::focusNextPrevChild(next);
}

// ---------------------------------------------------------------- repaint

void CUGCtrl::OnCellChanged(int col, int row)
{
    if (!m_created || m_dirtyAll)
        return;
    QRect r;
    if (!GetCellRect(col, row, &r))
        return;
    if (static_cast<int>(m_dirty.size()) >= kMaxDirtyRects)
        m_dirtyAll = true;
    else
        m_dirty.push_back(r);
    ScheduleFlush();
}

void CUGCtrl::OnLayoutChanged()
{
    if (!m_created)
        return;
    m_dirtyAll = true;
    ScheduleFlush();
}

void CUGCtrl::OnSelectionChanged()
{
    OnLayoutChanged();
}

void CUGCtrl::ScheduleFlush()
{
    if (m_flushPending || !m_created)
        return;
    m_flushPending = true;
    QMetaObject::invokeMethod(this, &CUGCtrl::FlushDirty, Qt::QueuedConnection);
}

void CUGCtrl::FlushDirty()
{
    m_flushPending = false;
    if (!m_paint)
        return; // kept until painting is back on
    if (m_dirtyAll) {
        // Rows or columns may have gone: keep the scroll position inside.
        const int top = std::clamp(m_topRow, 0, MaxTopRow());
        const int left = std::clamp(m_leftCol, m_model.GetLockedColumns(), MaxLeftCol());
        m_topRow = top;
        m_leftCol = left;
        SyncScrollBars();
        m_grid->update();
    } else {
        for (const QRect& r : m_dirty)
            m_grid->update(r);
    }
    m_dirty.clear();
    m_dirtyAll = false;
}

void CUGCtrl::SetPaintMode(bool on)
{
    m_paint = on;
    if (on && (m_dirtyAll || !m_dirty.empty()))
        ScheduleFlush();
}

void CUGCtrl::RedrawCell(int col, int row)
{
    OnCellChanged(col, row);
}

void CUGCtrl::RedrawRow(int row)
{
    for (int c = 0; c < GetNumberCols(); ++c)
        OnCellChanged(c, row);
}

void CUGCtrl::RedrawCol(int col)
{
    if (!m_created)
        return;
    QRect r;
    if (GetCellRect(col, -1, &r)) {
        m_dirty.push_back(QRect(r.x(), 0, r.width(), m_grid->height()));
        ScheduleFlush();
    }
}

void CUGCtrl::RedrawAll()
{
    OnLayoutChanged();
}

// ---------------------------------------------------------------- painting

COLORREF CUGCtrl::OnGetDefBackColor(int /*section*/)
{
    return 0xFFFFFF;
}

void CUGCtrl::OnDrawFocusRect(QPainter* p, const QRect& rect)
{
    QPen pen(Qt::black, 1, Qt::DotLine);
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    p->drawRect(rect.adjusted(0, 0, -1, -1));
}

CellLook CUGCtrl::LookOf(const CUGCell& cell, int col, int row) const
{
    CellLook look;
    if (row >= 0) {
        const bool current = row == m_model.GetCurrentRow()
            && (m_model.GetHighlightRow() || col == m_model.GetCurrentCol());
        look.selected = ((m_model.GetCurrentCellMode() & CellModeHighlight) && current)
            || m_model.IsInSelectionBlock(col, row);
    }
    look.text = ToQColor(look.selected ? cell.GetHTextColor() : cell.GetTextColor());
    look.back = ToQColor(look.selected ? cell.GetHBackColor() : cell.GetBackColor());
    look.font = GetQFont(cell.GetFont());
    look.align = cell.GetAlignment();
    look.pressed = col == m_pressCol && row == m_pressRow;
    return look;
}

void CUGCtrl::PaintCell(QPainter& p, int col, int row, const QRect& rect) const
{
    CUGCell cell;
    if (!m_model.GetResolvedCell(col, row, &cell))
        return;
    const CellLook look = LookOf(cell, col, row);
    const QString text = QString::fromStdString(m_model.GetShownText(cell));
    GetCellType(cell.GetCellType())->OnDraw(p, rect, cell, text, look);
    if (const int b = cell.GetBorder()) {
        p.setPen(QPen(ToQColor(cell.GetBorderColor()), 1));
        const int l = rect.left(), t = rect.top(), r = rect.right(), btm = rect.bottom();
        if (b & BorderLeft)
            p.drawLine(l, t, l, btm);
        if (b & BorderTop)
            p.drawLine(l, t, r, t);
        if (b & BorderRight)
            p.drawLine(r, t, r, btm);
        if (b & BorderBottom)
            p.drawLine(l, btm, r, btm);
    }
}

void CUGCtrl::PaintGrid(QPainter& p, const QRect& clip)
{
    if (!m_created)
        return;
    const int w = m_grid->width();
    const int h = m_grid->height();
    const int th = m_model.GetTopHeadingHeight();
    const int sideW = m_model.GetSideHeadingWidth();
    const int cols = GetNumberCols();
    const int rows = GetNumberRows();
    const int locked = m_model.GetLockedColumns();
    const int scrollLeft = ScrollAreaLeft();
    p.fillRect(clip, ToQColor(OnGetDefBackColor(SectionGrid)));

    // One band of cells (a heading row or a data row) at y with height rh.
    auto paintBand = [&](int row, int y, int rh) {
        const QRect band(0, y, w, rh);
        if (!band.intersects(clip))
            return;
        if (sideW > 0) {
            const QRect side(0, y, sideW, rh);
            p.fillRect(side, ToQColor(OnGetDefBackColor(row < 0 ? SectionCorner : SectionSideHeading)));
        }
        auto paintRange = [&](int from, int to, const QRect& area) {
            p.save();
            p.setClipRect(area & clip);
            for (int c = from; c < to; ++c) {
                const int x = ColX(c);
                if (x >= area.right() + 1)
                    break;
                int c1 = c, c2 = c;
                if (row >= 0 && m_model.GetJoinRange(c, row, &c1, &c2)) {
                    if (c1 != c && c != from) {
                        continue; // drawn with the join's first column
                    }
                    const int jx = ColX(c1);
                    const QRect r(jx, y, ColX(c2) + m_model.GetColWidth(c2) - jx, rh);
                    if (r.intersects(clip))
                        PaintCell(p, c1, row, r);
                    c = std::max(c, std::min(c2, to - 1));
                    continue;
                }
                const QRect r(x, y, m_model.GetColWidth(c), rh);
                if (r.right() >= area.left() && r.intersects(clip))
                    PaintCell(p, c, row, r);
            }
            p.restore();
        };
        if (locked > 0)
            paintRange(0, locked, QRect(sideW, y, std::max(0, scrollLeft - sideW), rh));
        paintRange(std::max(m_leftCol, locked), cols, QRect(scrollLeft, y, std::max(0, w - scrollLeft), rh));
    };

    if (th > 0)
        paintBand(-1, 0, th);
    if (rows > 0) {
        p.save();
        p.setClipRect(QRect(0, th, w, h - th) & clip);
        const long long base = m_model.GetRowTop(m_topRow);
        const int firstRow = std::max(m_topRow, m_model.GetRowAt(base + std::max(0, clip.top() - th)));
        for (int r = firstRow; r < rows; ++r) {
            const int y = th + static_cast<int>(m_model.GetRowTop(r) - base);
            if (y > clip.bottom() || y >= h)
                break;
            paintBand(r, y, m_model.GetRowHeight(r));
        }
        if (m_model.GetCurrentCellMode() & CellModeFocus) {
            QRect fr;
            if (GetCellRect(m_model.GetCurrentCol(), m_model.GetCurrentRow(), &fr) && fr.intersects(clip)) {
                p.setClipRect(QRect(0, th, w, h - th) & clip);
                OnDrawFocusRect(&p, fr);
            }
        }
        p.restore();
    }
}

// ---------------------------------------------------------------- sizing

QSize CUGCtrl::GetCellBestSize(int col, int row) const
{
    CUGCell cell;
    if (!m_model.GetResolvedCell(col, row, &cell))
        return QSize();
    const QFontMetrics fm(GetQFont(cell.GetFont()));
    const QString text = QString::fromStdString(m_model.GetShownText(cell));
    return GetCellType(cell.GetCellType())->GetBestSize(fm, cell, text);
}

void CUGCtrl::BestFit(int fromCol, int toCol, int maxRows, int flags)
{
    fromCol = std::max(0, fromCol);
    toCol = std::min(toCol, GetNumberCols() - 1);
    const int rows = std::min(maxRows, GetNumberRows());
    for (int c = fromCol; c <= toCol; ++c) {
        int widest = GetCellBestSize(c, -1).width();
        long long sum = 0;
        int counted = 0;
        for (int r = 0; r < rows; ++r) {
            int c1, c2;
            if (m_model.GetJoinRange(c, r, &c1, &c2))
                continue;
            const int bw = GetCellBestSize(c, r).width();
            widest = std::max(widest, bw);
            sum += bw;
            ++counted;
        }
        int width = widest;
        if ((flags & BestFitAverage) && counted > 0)
            width = std::max(GetCellBestSize(c, -1).width(), static_cast<int>(sum / counted));
        SetColWidth(c, std::max(width, 1));
    }
}

// ---------------------------------------------------------------- menu

void CUGCtrl::AddMenuItem(int id, const std::string& text)
{
    m_menuItems.emplace_back(id, text);
}

void CUGCtrl::StartMenu(int col, int row, int section, const QPoint& globalPos)
{
    if (!m_menuOn || m_menuItems.empty() || !OnMenuStart(col, row, section))
        return;
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const auto& [id, text] : m_menuItems) {
        QAction* a = menu->addAction(QString::fromStdString(text));
        connect(a, &QAction::triggered, this,
                [this, col, row, section, itemId = id] { OnMenuCommand(col, row, section, itemId); });
    }
    menu->popup(globalPos);
}

void CUGCtrl::GridContextMenu(const QPoint& local, const QPoint& global)
{
    const int th = m_model.GetTopHeadingHeight();
    const int col = HitTestColumn(local.x());
    int section = SectionGrid;
    int row = -1;
    if (local.x() < m_model.GetSideHeadingWidth())
        section = local.y() < th ? SectionCorner : SectionSideHeading;
    else if (local.y() < th)
        section = SectionTopHeading;
    else
        row = HitTestRow(local.y());
    StartMenu(col, row, section, global);
}

// ---------------------------------------------------------------- sort, reset, notify

bool CUGCtrl::SortBy(int col, int flags)
{
    return m_model.SortBy(col, flags, [this](const CUGCell* a, const CUGCell* b, int f) {
        return OnSortEvaluate(a, b, f);
    });
}

int CUGCtrl::OnSortEvaluate(const CUGCell* a, const CUGCell* b, int flags)
{
    return DefaultCompareCells(a, b, flags);
}

void CUGCtrl::OnReset()
{
    for (int r = GetNumberRows() - 1; r >= 0; --r)
        DeleteRow(r);
}

int CUGCtrl::OnCellTypeNotify(int /*typeId*/, int /*col*/, int /*row*/, int /*msg*/, long /*param*/)
{
    return 0;
}

bool CUGCtrl::PostNotify(unsigned msg, platform::WPARAM wParam, platform::LPARAM lParam) const
{
    if (!m_notifyWnd)
        return false;
    return platform::PostWindowMessage(m_notifyWnd, msg, wParam, lParam);
}

// ---------------------------------------------------------------- timers

bool CUGCtrl::SetTimer(unsigned id, unsigned elapseMs)
{
    return m_timers.SetTimer(id, elapseMs);
}

bool CUGCtrl::KillTimer(unsigned id)
{
    return m_timers.KillTimer(id);
}

void CUGCtrl::timerEvent(QTimerEvent* event)
{
    if (const auto id = m_timers.IdOf(event->timerId())) {
        OnTimer(*id);
        return;
    }
    QWidget::timerEvent(event);
}

// ---------------------------------------------------------------- input

void CUGCtrl::GridMousePress(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint pt = e->position().toPoint();
    const int th = m_model.GetTopHeadingHeight();
    const int sideW = m_model.GetSideHeadingWidth();
    m_grid->setFocus(Qt::MouseFocusReason);

    if (pt.y() < th) {
        // Heading: a drag on a column edge or on the bottom edge resizes.
        for (int c = 0; c < GetNumberCols(); ++c) {
            const int right = ColX(c) + GetColWidth(c);
            if (std::abs(pt.x() - right) <= kSizingSlop && (c < m_model.GetLockedColumns() || c >= m_leftCol)
                && OnCanSizeCol(c)) {
                m_sizingCol = c;
                return;
            }
        }
        if (th - pt.y() <= kSizingSlop && OnCanSizeTopHdg()) {
            m_sizingTop = true;
            return;
        }
        const int col = HitTestColumn(pt.x());
        if (col >= 0) {
            QRect r;
            GetCellRect(col, -1, &r);
            OnTH_LClicked(col, -1, 1, r, pt, false);
        }
        m_pressCol = col;
        m_pressRow = -1;
        return;
    }
    if (pt.x() < sideW) {
        if (sideW - pt.x() <= kSizingSlop && OnCanSizeSideHdg())
            m_sizingSide = true;
        return;
    }
    int col = HitTestColumn(pt.x());
    const int row = HitTestRow(pt.y());
    if (col < 0 || row < 0)
        return;
    int c1, c2;
    if (m_model.GetJoinRange(col, row, &c1, &c2))
        col = c1;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    MoveCurrent(col, row, ctrl, shift);
    QRect r;
    GetCellRect(col, row, &r);
    m_pressCol = col;
    m_pressRow = row;
    CUGCell cell;
    m_model.GetResolvedCell(col, row, &cell);
    const bool processed = GetCellType(cell.GetCellType())->OnLClicked(*this, col, row, 1, r, pt);
    OnLClicked(col, row, 1, r, pt, processed);
}

void CUGCtrl::GridMouseRelease(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint pt = e->position().toPoint();
    if (m_sizingCol >= 0 || m_sizingTop || m_sizingSide) {
        m_sizingCol = -1;
        m_sizingTop = m_sizingSide = false;
        return;
    }
    const int pressCol = m_pressCol;
    const int pressRow = m_pressRow;
    m_pressCol = -1;
    m_pressRow = -2;
    if (pressRow == -1) {
        if (pressCol >= 0) {
            QRect r;
            GetCellRect(pressCol, -1, &r);
            OnTH_LClicked(pressCol, -1, 0, r, pt, false);
        }
        return;
    }
    int col = HitTestColumn(pt.x());
    const int row = HitTestRow(pt.y());
    if (pressRow >= 0)
        RedrawCell(pressCol, pressRow);
    if (col < 0 || row < 0)
        return;
    int c1, c2;
    if (m_model.GetJoinRange(col, row, &c1, &c2))
        col = c1;
    QRect r;
    GetCellRect(col, row, &r);
    CUGCell cell;
    m_model.GetResolvedCell(col, row, &cell);
    bool processed = false;
    if (col == pressCol && row == pressRow)
        processed = GetCellType(cell.GetCellType())->OnLClicked(*this, col, row, 0, r, pt);
    OnLClicked(col, row, 0, r, pt, processed);
}

void CUGCtrl::GridMouseMove(QMouseEvent* e)
{
    const QPoint pt = e->position().toPoint();
    if (m_sizingCol >= 0) {
        SetColWidth(m_sizingCol, std::max(1, pt.x() - ColX(m_sizingCol)));
        return;
    }
    if (m_sizingTop) {
        SetTH_Height(std::max(1, pt.y()));
        return;
    }
    if (m_sizingSide) {
        SetSH_Width(std::max(0, pt.x()));
        return;
    }
    if (e->buttons() == Qt::NoButton) {
        // Show where a heading can be dragged.
        Qt::CursorShape shape = Qt::ArrowCursor;
        const int th = m_model.GetTopHeadingHeight();
        if (pt.y() < th) {
            for (int c = 0; c < GetNumberCols(); ++c)
                if (std::abs(pt.x() - (ColX(c) + GetColWidth(c))) <= kSizingSlop
                    && (c < m_model.GetLockedColumns() || c >= m_leftCol) && OnCanSizeCol(c)) {
                    shape = Qt::SplitHCursor;
                    break;
                }
            if (shape == Qt::ArrowCursor && th - pt.y() <= kSizingSlop && OnCanSizeTopHdg())
                shape = Qt::SplitVCursor;
        } else if (m_model.GetSideHeadingWidth() > 0 && std::abs(pt.x() - m_model.GetSideHeadingWidth()) <= kSizingSlop
                   && OnCanSizeSideHdg()) {
            shape = Qt::SplitHCursor;
        }
        if (m_grid->cursor().shape() != shape)
            m_grid->setCursor(shape);
        return;
    }
    if ((e->buttons() & Qt::LeftButton) && m_pressRow >= 0 && m_model.GetMultiSelectMode()) {
        const int col = HitTestColumn(pt.x());
        const int row = HitTestRow(pt.y());
        if (col >= 0 && row >= 0 && (col != m_model.GetCurrentCol() || row != m_model.GetCurrentRow()))
            MoveCurrent(col, row, e->modifiers() & Qt::ControlModifier, true);
    }
}

void CUGCtrl::GridDoubleClick(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint pt = e->position().toPoint();
    if (pt.y() < m_model.GetTopHeadingHeight() || pt.x() < m_model.GetSideHeadingWidth())
        return;
    int col = HitTestColumn(pt.x());
    const int row = HitTestRow(pt.y());
    if (col < 0 || row < 0)
        return;
    int c1, c2;
    if (m_model.GetJoinRange(col, row, &c1, &c2))
        col = c1;
    QRect r;
    GetCellRect(col, row, &r);
    // The second press of a double click is a press as well: the cell type
    // gets it, and the release that follows.
    m_pressCol = col;
    m_pressRow = row;
    CUGCell cell;
    m_model.GetResolvedCell(col, row, &cell);
    const bool processed = GetCellType(cell.GetCellType())->OnLClicked(*this, col, row, 1, r, pt);
    OnDClicked(col, row, r, pt, processed);
}

void CUGCtrl::GridKeyPress(QKeyEvent* e)
{
    m_shiftDown = e->modifiers() & Qt::ShiftModifier;
    m_ctrlDown = e->modifiers() & Qt::ControlModifier;
    // Keys the grid has no use for go on to the dialog: Enter and Escape
    // reach its default and cancel buttons.
    int key = VirtualKeyOf(e->key());
    if (key == 0) {
        e->ignore();
        return;
    }
    OnKeyDown(&key, false);
    if (key == 0)
        return;
    const int rows = GetNumberRows();
    if (rows == 0 || GetNumberCols() == 0) {
        if (key == VK_TAB)
            MoveDialogFocus(!m_shiftDown);
        else
            e->ignore();
        return;
    }
    const int col = std::max(0, GetCurrentCol());
    const int row = GetCurrentRow();
    const int page = std::max(1, GetVisibleRowCount() - 1);
    const bool extend = m_shiftDown && m_model.GetMultiSelectMode();
    switch (key) {
    case VK_UP: MoveCurrent(col, row < 0 ? 0 : row - 1, false, extend); break;
    case VK_DOWN: MoveCurrent(col, row + 1, false, extend); break;
    case VK_PRIOR: MoveCurrent(col, row - page, false, extend); break;
    case VK_NEXT: MoveCurrent(col, row + page, false, extend); break;
    case VK_HOME: MoveCurrent(m_ctrlDown ? col : 0, m_ctrlDown ? 0 : std::max(row, 0), false, extend); break;
    case VK_END:
        MoveCurrent(m_ctrlDown ? col : GetNumberCols() - 1, m_ctrlDown ? rows - 1 : std::max(row, 0), false, extend);
        break;
    case VK_LEFT: MoveCurrent(col - 1, std::max(row, 0), false, extend); break;
    case VK_RIGHT: MoveCurrent(col + 1, std::max(row, 0), false, extend); break;
    case VK_TAB: MoveDialogFocus(!m_shiftDown); break;
    default: e->ignore(); break;
    }
}

} // namespace gridkit
