#pragma once
// CUGCtrl: the grid control. A QWidget holding the cell area, the tab bar and
// two scroll bars, drawing a GridModel and turning mouse and keys into the
// notifications below, which the program's grids override.
//
// Life: construct, optionally UseSkinnedScrollBars(true), then CreateGrid or
// AttachGrid; creation runs OnSetup once and OnSheetSetup for the sheet.
//
// Rows and columns are numbered from 0; row -1 is the heading row. Cell text
// is UTF-8. Setting a cell repaints only that cell, once per event-loop pass
// however often it is written; nothing repaints while painting is off.
#include "gridkit/GridModel.h"
#include "gridkit/UGCellType.h"
#include "gridkit/UGScrollBar.h"
#include "platform/WindowRegistry.h"
#include "platform/WindowTimers.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QTabBar;
class QMenu;

namespace gridkit {

class CUGGrid;

// The application's help, handed a help context (F1 and "What's this?" on a
// grid's scroll bars). Process-wide; an empty handler turns it off.
using HelpHandler = std::function<void(unsigned context)>;
void SetApplicationHelp(HelpHandler handler);

// Scroll bar ids of GetScrollBarCtrl.
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;

// Sections of the grid (OnMenuStart, OnMenuCommand, OnGetDefBackColor).
enum GridSection : int {
    SectionGrid = 1,
    SectionTopHeading = 2,
    SectionSideHeading = 3,
    SectionCorner = 4,
    SectionVScroll = 5,
    SectionHScroll = 6,
    SectionTab = 7,
};

// BestFit flags.
enum BestFitFlags : int {
    BestFitDefault = 0,
    BestFitAverage = 1, // not the widest cell but the average
};

class CUGCtrl : public QWidget, private IGridObserver {
    Q_OBJECT
public:
    explicit CUGCtrl(QWidget* parent = nullptr);
    ~CUGCtrl() override;

    // ------------------------------------------------------------ creation
    // Creates the grid as a child of `parent` with the rect and control id.
    bool CreateGrid(const QRect& rect, QWidget* parent, int id);
    // Creates the grid in place of the dialog's control `id` (found among its
    // children by control id): same parent, geometry and id; the placeholder
    // is hidden and hands the grid its id and its place in the creation
    // order. False when the dialog has no such control.
    bool AttachGrid(QWidget* dialog, int id);
    // The same with the placeholder itself; the grid takes its control id.
    bool AttachGridTo(QWidget* placeholder);
    bool IsCreated() const { return m_created; }
    int GetControlId() const { return m_id; }

    // Skinned scroll bars: the pair is chosen when the grid is created; a
    // later call sets the switch but leaves the bars already made.
    void UseSkinnedScrollBars(bool on);
    bool IsUsingSkinnedScrollBars() const { return m_useSkinned; }
    // SB_VERT or SB_HORZ: the bar of the pair in use (null before creation).
    QWidget* GetScrollBarCtrl(int bar) const;

    GridModel& Model() { return m_model; }
    const GridModel& Model() const { return m_model; }

    // ------------------------------------------------------------ sheets and tabs
    // One sheet only: SetNumberSheets accepts 1.
    bool SetNumberSheets(int count) { return count == 1; }
    int GetNumberSheets() const { return 1; }
    bool SetSheetNumber(int index) { return index == 0; }
    int GetSheetNumber() const { return 0; }
    int AddTab(const std::string& label, long id);
    int GetNumberTabs() const { return static_cast<int>(m_tabIds.size()); }
    long GetCurrentTab() const;
    bool SetCurrentTab(long id);
    void SetTabWidth(int width);
    int GetTabWidth() const { return m_tabWidth; }

    // ------------------------------------------------------------ rows and columns
    bool SetNumberRows(int rows) { return m_model.SetNumberRows(rows); }
    int GetNumberRows() const { return m_model.GetNumberRows(); }
    int AppendRow() { return m_model.AppendRow(); }
    bool InsertRow(int row) { return m_model.InsertRow(row); }
    bool DeleteRow(int row) { return m_model.DeleteRow(row); }
    void SetDefRowHeight(int h) { m_model.SetDefRowHeight(h); }
    int GetDefRowHeight() const { return m_model.GetDefRowHeight(); }
    bool SetRowHeight(int row, int h) { return m_model.SetRowHeight(row, h); }
    int GetRowHeight(int row) const { return m_model.GetRowHeight(row); }
    void SetTH_Height(int h) { m_model.SetTopHeadingHeight(h); }
    int GetTH_Height() const { return m_model.GetTopHeadingHeight(); }
    void SetSH_Width(int w) { m_model.SetSideHeadingWidth(w); }
    int GetSH_Width() const { return m_model.GetSideHeadingWidth(); }
    bool SetNumberCols(int cols) { return m_model.SetNumberCols(cols); }
    int GetNumberCols() const { return m_model.GetNumberCols(); }
    bool SetColWidth(int col, int w) { return m_model.SetColWidth(col, w); }
    int GetColWidth(int col) const { return m_model.GetColWidth(col); }
    void SetDefColWidth(int w) { m_model.SetDefColWidth(w); }
    bool LockColumns(int count) { return m_model.LockColumns(count); }
    int GetLockedColumns() const { return m_model.GetLockedColumns(); }

    // ------------------------------------------------------------ fonts
    int AddFont(const std::string& face, int height, int weight) { return m_model.AddFont(face, height, weight); }
    bool SetDefFont(int index) { return m_model.SetDefFont(index); }
    // The Qt font of a table index (-1 or unknown: the widget's own font).
    QFont GetQFont(int index) const;

    // ------------------------------------------------------------ cells
    bool GetCell(int col, int row, CUGCell* cell) const { return m_model.GetCell(col, row, cell); }
    bool SetCell(int col, int row, const CUGCell& cell) { return m_model.SetCell(col, row, cell); }
    void GetGridDefault(CUGCell* cell) const { m_model.GetGridDefault(cell); }
    void SetGridDefault(const CUGCell& cell) { m_model.SetGridDefault(cell); }
    bool GetColDefault(int col, CUGCell* cell) const { return m_model.GetColDefault(col, cell); }
    bool SetColDefault(int col, const CUGCell& cell) { return m_model.SetColDefault(col, cell); }
    bool QuickSetText(int col, int row, const std::string& t) { return m_model.QuickSetText(col, row, t); }
    bool QuickSetNumber(int col, int row, double v) { return m_model.QuickSetNumber(col, row, v); }
    bool QuickSetBool(int col, int row, bool v) { return m_model.QuickSetBool(col, row, v); }
    bool QuickSetTextColor(int col, int row, COLORREF c) { return m_model.QuickSetTextColor(col, row, c); }
    bool QuickSetBackColor(int col, int row, COLORREF c) { return m_model.QuickSetBackColor(col, row, c); }
    bool QuickSetHTextColor(int col, int row, COLORREF c) { return m_model.QuickSetHTextColor(col, row, c); }
    bool QuickSetHBackColor(int col, int row, COLORREF c) { return m_model.QuickSetHBackColor(col, row, c); }
    bool QuickSetAlignment(int col, int row, int a) { return m_model.QuickSetAlignment(col, row, a); }
    bool QuickSetBorder(int col, int row, int b) { return m_model.QuickSetBorder(col, row, b); }
    bool QuickSetBorderColor(int col, int row, COLORREF c) { return m_model.QuickSetBorderColor(col, row, c); }
    bool QuickSetFont(int col, int row, int f) { return m_model.QuickSetFont(col, row, f); }
    bool QuickSetParam(int col, int row, long p) { return m_model.QuickSetParam(col, row, p); }
    bool QuickSetCellType(int col, int row, int t) { return m_model.QuickSetCellType(col, row, t); }
    bool QuickSetCellTypeEx(int col, int row, long s) { return m_model.QuickSetCellTypeEx(col, row, s); }
    // The text as shown: numbers with their decimals and grouping.
    std::string QuickGetText(int col, int row) const { return m_model.QuickGetText(col, row); }

    // ------------------------------------------------------------ cell types
    // Registers a type the caller keeps alive for the grid's life; returns its index.
    int AddCellType(CUGCellType* type);
    CUGCellType* GetCellType(int index) const;

    // ------------------------------------------------------------ joins
    void EnableJoins(bool on) { m_model.EnableJoins(on); }
    bool JoinCells(int c1, int r1, int c2, int r2) { return m_model.JoinCells(c1, r1, c2, r2); }
    bool UnJoinCells(int col, int row) { return m_model.UnJoinCells(col, row); }

    // ------------------------------------------------------------ selection and moving
    void SetCurrentCellMode(int mode) { m_model.SetCurrentCellMode(mode); }
    void SetHighlightRow(bool on) { m_model.SetHighlightRow(on); }
    void SetMultiSelectMode(bool on) { m_model.SetMultiSelectMode(on); }
    void ClearSelections() { m_model.ClearSelections(); }
    int GetCurrentCol() const { return m_model.GetCurrentCol(); }
    int GetCurrentRow() const { return m_model.GetCurrentRow(); }
    int GetFirstSelectedRow() const { return m_model.GetFirstSelectedRow(); }
    bool IsSelected(int col, int row) const { return m_model.IsSelected(col, row); }
    // Makes (col, row) current and scrolls it into view; OnRowChange when the row changes.
    bool GotoCell(int col, int row);
    bool GotoRow(int row) { return GotoCell(GetCurrentCol() < 0 ? 0 : GetCurrentCol(), row); }
    // Keyboard focus to the cell area.
    void SetGridFocus();
    int GetTopRow() const { return m_topRow; }
    int GetLeftCol() const { return m_leftCol; }
    void SetTopRow(int row);
    void SetLeftCol(int col);
    void SetVScrollMode(int mode);
    int GetVScrollMode() const { return m_vScrollMode; }
    // Rows that fit completely in the cell area.
    int GetVisibleRowCount() const;

    // ------------------------------------------------------------ drawing
    void SetPaintMode(bool on);
    bool GetPaintMode() const { return m_paint; }
    void RedrawCell(int col, int row);
    void RedrawRow(int row);
    void RedrawCol(int col);
    void RedrawAll();
    void SetDoubleBufferMode(bool) {} // Qt widgets are double-buffered already
    // Places the cell area, tab bar and scroll bars in the client area.
    void AdjustComponentSizes();
    // A cell's rectangle in the cell area's coordinates; false when not shown.
    bool GetCellRect(int col, int row, QRect* rect) const;
    // The cell area (headings and cells).
    QWidget* GetGridWidget() const;
    // Paints the cell area into `p` (offscreen rendering and benchmarks).
    void PaintGrid(QPainter& p, const QRect& clip);
    // Moves the dialog focus to the next (or previous) control after the grid.
    void MoveDialogFocus(bool next);

    // ------------------------------------------------------------ sizing
    // Sets the widths of columns fromCol..toCol to what their heading and
    // first maxRows rows need (flags: BestFitFlags).
    virtual void BestFit(int fromCol, int toCol, int maxRows, int flags);
    void FitAllColumns() { BestFit(0, GetNumberCols() - 1, GetNumberRows(), BestFitDefault); }
    // Width and height a cell needs by its type and font.
    QSize GetCellBestSize(int col, int row) const;
    int GetVScrollWidth() const;

    // ------------------------------------------------------------ popup menu
    void EnableMenu(bool on) { m_menuOn = on; }
    bool IsMenuEnabled() const { return m_menuOn; }
    void AddMenuItem(int id, const std::string& text);
    void EmptyMenu() { m_menuItems.clear(); }
    // Opens the popup menu for a section at a screen point, when the menu is
    // on and OnMenuStart agrees; a chosen item goes to OnMenuCommand.
    void StartMenu(int col, int row, int section, const QPoint& globalPos);

    // ------------------------------------------------------------ sorting
    // Sorts all rows by a column through OnSortEvaluate (flags: SortFlags).
    bool SortBy(int col, int flags);

    // ------------------------------------------------------------ timers
    bool SetTimer(unsigned id, unsigned elapseMs);
    bool KillTimer(unsigned id);

    // ------------------------------------------------------------ list-grid additions
    void SetNotifyWnd(platform::HWND wnd) { m_notifyWnd = wnd; }
    platform::HWND GetNotifyWnd() const { return m_notifyWnd; }
    // Posts to the notify window; false when none is set or it is gone.
    bool PostNotify(unsigned msg, platform::WPARAM wParam, platform::LPARAM lParam) const;

    // Modifiers of the key being handled (for OnKeyDown).
    bool IsShiftDown() const { return m_shiftDown; }
    bool IsCtrlDown() const { return m_ctrlDown; }

    // ------------------------------------------------------------ scroll hints and help
    // The hint options of the two directions: while the vertical thumb is
    // dragged a hint window beside the bar shows OnVScrollHint's text; the
    // bars made while an option is on show their direction's hint as a tool
    // tip.
    void UseVScrollHints(bool on) { m_vHints = on; }
    void UseHScrollHints(bool on) { m_hHints = on; }
    bool GetVScrollHints() const { return m_vHints; }
    bool GetHScrollHints() const { return m_hHints; }
    // The hint text of a row or column; nonzero when there is one. The
    // default shows the number.
    virtual int OnVScrollHint(int row, std::string* text);
    virtual int OnHScrollHint(int col, std::string* text);
    // Fills the hint window and places it just left of `bar`, centred on the
    // cursor's height, at least 40 pixels wide, inside the grid.
    void ShowScrollHint(const std::string& text, const QWidget* bar, int cursorY);
    void HideScrollHint();
    // The hint window; null until first shown.
    QLabel* GetScrollHintWindow() const { return m_hint; }

    // The help context of a section (SectionVScroll ...); 0: none.
    virtual unsigned OnGetHelpContext(int /*section*/) { return 0; }
    // Hands the section's help context to the application's help
    // (SetApplicationHelp); false when there is no context or no help.
    bool ShowSectionHelp(int section);

    // ------------------------------------------------------------ scrolling from the bars
    virtual void OnVScroll(int code, int pos);
    virtual void OnHScroll(int code, int pos);

    // ------------------------------------------------------------ notifications
    // Empties the grid; views call it directly too. The default deletes every row.
    virtual void OnReset();
    // Cell types report here (see CellTypeMessage); the return value is the type's.
    virtual int OnCellTypeNotify(int typeId, int col, int row, int msg, long param);
    virtual COLORREF OnGetDefBackColor(int section);
    virtual int OnSortEvaluate(const CUGCell* a, const CUGCell* b, int flags);
    // The view moved: bar SB_VERT with the old and new top row, SB_HORZ with
    // the old and new left column.
    virtual void OnViewMoved(int /*bar*/, int /*oldPos*/, int /*newPos*/) {}

protected:
    virtual void OnSetup() {}
    virtual void OnSheetSetup(int /*sheet*/) {}
    // updn: 1 button down, 0 up. processed: a cell type handled the click.
    virtual void OnLClicked(int /*col*/, int /*row*/, int /*updn*/, const QRect& /*rect*/, const QPoint& /*point*/,
                            bool /*processed*/) {}
    virtual void OnDClicked(int /*col*/, int /*row*/, const QRect& /*rect*/, const QPoint& /*point*/,
                            bool /*processed*/) {}
    // Heading cell (row -1) clicked.
    virtual void OnTH_LClicked(int /*col*/, int /*row*/, int /*updn*/, const QRect& /*rect*/,
                               const QPoint& /*point*/, bool /*processed*/) {}
    // Before the grid's own key handling, with the virtual-key code (Tab, the
    // arrows and Enter included). Set *vcKey to 0 to mark the key handled:
    // the grid then does nothing more with it.
    virtual void OnKeyDown(int* /*vcKey*/, bool /*processed*/) {}
    virtual void OnRowChange(int /*oldRow*/, int /*newRow*/) {}
    // Nonzero lets the menu open.
    virtual int OnMenuStart(int /*col*/, int /*row*/, int /*section*/) { return 1; }
    virtual void OnMenuCommand(int /*col*/, int /*row*/, int /*section*/, int /*item*/) {}
    // Nonzero lets the user drag the heading's size.
    virtual int OnCanSizeTopHdg() { return 1; }
    virtual int OnCanSizeSideHdg() { return 1; }
    virtual int OnCanSizeCol(int /*col*/) { return 1; }
    virtual void OnTabSelected(long /*id*/) {}
    // Draws the current cell's focus mark; override with nothing to hide it.
    virtual void OnDrawFocusRect(QPainter* p, const QRect& rect);
    // The grid window's own size (client width and height) and timer events.
    virtual void OnSize(int /*cx*/, int /*cy*/) {}
    virtual void OnTimer(unsigned /*id*/) {}

    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    friend class CUGGrid;
    friend class CUGCheckBoxType;
    friend class CUGButtonType;

    // IGridObserver
    void OnCellChanged(int col, int row) override;
    void OnLayoutChanged() override;
    void OnSelectionChanged() override;

    void FinishCreate();
    void SyncScrollBars();
    void ScheduleFlush();
    void FlushDirty();
    int MaxTopRow() const;
    int MaxLeftCol() const;
    void EnsureVisible(int col, int row);
    int ColX(int col) const;
    int ScrollAreaLeft() const;
    int HitTestColumn(int x) const;
    int HitTestRow(int y) const;
    // The cell of the cell area under pt, a joined cell as its first column;
    // false when pt is on no cell.
    bool CellAt(const QPoint& pt, int* col, int* row) const;
    // The column whose right edge in the top heading is within a drag of x
    // and may be resized; -1 for none.
    int SizingColAt(int x);
    void PaintCell(QPainter& p, int col, int row, const QRect& rect) const;
    CellLook LookOf(const CUGCell& cell, int col, int row) const;
    void MoveCurrent(int col, int row, bool add, bool extend);

    // Input from the cell area.
    void GridMousePress(QMouseEvent* e);
    void GridMouseRelease(QMouseEvent* e);
    void GridMouseMove(QMouseEvent* e);
    void GridDoubleClick(QMouseEvent* e);
    void GridKeyPress(QKeyEvent* e);
    void GridContextMenu(const QPoint& local, const QPoint& global);

    GridModel m_model;
    bool m_created = false;
    int m_id = 0;
    bool m_useSkinned = false;
    bool m_vHints = false;
    bool m_hHints = false;
    QLabel* m_hint = nullptr;
    bool m_paint = true;
    bool m_menuOn = false;
    std::vector<std::pair<int, std::string>> m_menuItems;

    CUGGrid* m_grid = nullptr;
    QTabBar* m_tabs = nullptr;
    IUGScrollBar* m_vBar = nullptr;
    IUGScrollBar* m_hBar = nullptr;
    QWidget* m_corner = nullptr;
    std::vector<long> m_tabIds;
    std::vector<std::string> m_pendingTabLabels; // added before the window existed
    int m_tabWidth = 0;

    int m_topRow = 0;
    int m_leftCol = 0;
    int m_vScrollMode = VScrollTracking;

    std::unique_ptr<CUGCellType> m_normalType;
    std::unique_ptr<CUGCheckBoxType> m_checkType;
    std::vector<CUGCellType*> m_types;

    // Repaint coalescing: rects of written cells, flushed once per loop pass.
    std::vector<QRect> m_dirty;
    bool m_dirtyAll = false;
    bool m_flushPending = false;

    // Pressed cell (buttons) and heading drags.
    int m_pressCol = -1;
    int m_pressRow = -2;
    int m_sizingCol = -1; // column whose right edge is dragged
    bool m_sizingTop = false;
    bool m_sizingSide = false;

    platform::WindowTimers m_timers{this};
    platform::HWND m_notifyWnd = 0;
    bool m_shiftDown = false;
    bool m_ctrlDown = false;
    mutable std::vector<QFont> m_fontCache;
    mutable int m_fontCacheFor = -1;
};

} // namespace gridkit
