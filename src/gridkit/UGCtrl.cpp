// CUGCtrl: construction, creation and layout of its parts, tabs, fonts and
// cell types. Where the view stands: UGCtrlView.cpp; drawing: UGCtrlPaint.cpp;
// mouse, keys and menu: UGCtrlInput.cpp; default notifications: UGCtrlNotify.cpp.
#include "gridkit/UGCtrl.h"

#include "gridkit/UGGrid.h"
#include "gridkit/UGScrollBars.h"
#include "gridkit/UGScrollBarsX.h"
#include "controls/DialogTemplate.h"
#include "platform/Fonts.h"

#include <QLocale>
#include <QTabBar>

#include <algorithm>

namespace gridkit {
namespace {

// Height of the bottom strip as well as width of the right one, so tabs, horizontal bar and corner
// share it; GetVScrollWidth also returns it while no bar exists.
constexpr int kBarThickness = 17;
constexpr int kDefaultTabWidth = 75;

// Reads Qt's default locale once, when the grid is constructed; a later change of that locale does
// not reach this grid's model.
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
    // The order matters: AddCellType hands out the vector position, so these two calls give the
    // ids 0 and 1 that BuiltInCellType names. They also keep m_types from being empty, which
    // GetCellType relies on.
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
    // Comes before setGeometry because the rect is in the parent's coordinates. Qt hides a widget
    // when it is reparented, hence the show() at the end.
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
    // The search covers nested children too, and the first match wins. The grid itself is skipped,
    // since it may already be a child of the dialog.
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

// Builds the parts first and calls the setup hooks last. m_tabs and m_created are set by then, so
// an OnSetup that calls AddTab or SetTabWidth works on the real widgets.
void CUGCtrl::FinishCreate()
{
    m_grid = new CUGGrid(this);
    m_tabs = new QTabBar(this);
    m_tabs->setShape(QTabBar::RoundedSouth);
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    m_tabs->setFocusPolicy(Qt::NoFocus);
    m_tabs->hide();
    // AddTab queued the labels in the order it stored the ids, so tab i still belongs to
    // m_tabIds[i].
    for (const std::string& label : m_pendingTabLabels)
        m_tabs->addTab(QString::fromStdString(label));
    m_pendingTabLabels.clear();
    // Connected only after the waiting tabs are in: QTabBar makes its first tab current and
    // signals that, which would otherwise call OnTabSelected before OnSetup.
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
    // Runs after the hooks, since tabs added there take width from the horizontal bar.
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
    // Setters such as SetTabWidth may run before creation; their value is stored and used by the
    // first layout.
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
        // A width of 0 means the default, and the cap keeps tabs inside the cell area's width. For
        // a 400 x 300 grid with one tab and no width set, the cell area is 383 x 283, the tabs
        // take 75, and the horizontal bar starts at x 75 with width 308.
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
    // Reported even before creation, so an override can't assume the parts exist; once created,
    // they are already laid out for the new size.
    OnSize(width(), height());
}

int CUGCtrl::GetVScrollWidth() const
{
    return m_vBar ? m_vBar->Widget()->width() : kBarThickness;
}

// ---------------------------------------------------------------- tabs

int CUGCtrl::AddTab(const std::string& label, long id)
{
    // The id is stored on both paths, so GetNumberTabs counts waiting tabs too and the returned
    // index holds after creation.
    m_tabIds.push_back(id);
    if (!m_tabs) {
        // Tabs come with the window; until then the label waits for it.
        m_pendingTabLabels.push_back(label);
        return GetNumberTabs() - 1;
    }
    // Keeps the first tab, which becomes current by being added, from calling OnTabSelected.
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
    // With duplicate ids the first tab is chosen. Before creation the call fails even for a known
    // id.
    const auto it = std::find(m_tabIds.begin(), m_tabIds.end(), id);
    if (it == m_tabIds.end() || !m_tabs)
        return false;
    // Moving to a different tab signals currentChanged, so OnTabSelected runs before this returns.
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
    // The font count tells whether the cache is current; it starts at -1, so the first call builds
    // it even for an empty table.
    if (m_fontCacheFor != m_model.GetNumberFonts()) {
        m_fontCache.clear();
        for (int i = 0; i < m_model.GetNumberFonts(); ++i) {
            const FontInfo* f = m_model.GetFont(i);
            // Height is raised to at least 1 and weight kept within 100 to 900, so a weight of 0
            // becomes 100.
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
    // Registering the same object again returns its existing index, so cells that refer to it stay
    // valid.
    const auto it = std::find(m_types.begin(), m_types.end(), type);
    if (it != m_types.end())
        return static_cast<int>(it - m_types.begin());
    type->m_id = static_cast<int>(m_types.size());
    m_types.push_back(type);
    return type->m_id;
}

CUGCellType* CUGCtrl::GetCellType(int index) const
{
    // A cell with an unknown type index is treated as normal, so callers always get a usable
    // pointer.
    if (index < 0 || index >= static_cast<int>(m_types.size()))
        return m_types[0];
    return m_types[static_cast<size_t>(index)];
}

} // namespace gridkit
