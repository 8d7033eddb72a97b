/*
 * Stores a grid's columns, rows, cells, fonts, joins and selection, and tells registered observers
 * when they change. Row -1 stands for the headings, which live in the columns; body cells live in
 * their rows and get storage on first write. Reading for display layers the defaults under a
 * cell's own properties, while setters work on the cell's own properties alone. Blocks and the
 * current cell are plain indexes, so changes to the number of rows or columns adjust them before
 * observers are called.
 */
#include "gridkit/GridModel.h"

#include <algorithm>
#include <numeric>

namespace gridkit {

// Fills the two base layers that GetResolvedCell starts from. The heading look sets no font, so
// headings take theirs from the grid default.
GridModel::GridModel()
{
    m_gridDefault.SetTextColor(0x000000);
    m_gridDefault.SetBackColor(0xFFFFFF);
    m_gridDefault.SetHTextColor(0xFFFFFF);
    m_gridDefault.SetHBackColor(platform::RGB(10, 36, 106));
    m_gridDefault.SetAlignment(AlignLeft | AlignVCenter);
    m_gridDefault.SetBorder(BorderNone);
    m_gridDefault.SetBorderColor(0x808080);
    // GetFont returns null for -1, so no entry of m_fonts is chosen until SetDefFont is called.
    m_gridDefault.SetFont(-1);

    // What a heading shows unless its cell says otherwise: a button face.
    m_headingLook.SetBackColor(platform::RGB(212, 208, 200));
    m_headingLook.SetTextColor(0x000000);
    m_headingLook.SetHBackColor(platform::RGB(212, 208, 200));
    m_headingLook.SetHTextColor(0x000000);
    m_headingLook.SetAlignment(AlignCenter | AlignVCenter);
    m_headingLook.SetBorder(BorderRight | BorderBottom);
    m_headingLook.SetBorderColor(0x808080);
}

// Null and repeated pointers are ignored, so an observer is called once per change. It must be
// removed before it is destroyed, since the plain pointer is used at the next change.
void GridModel::AddObserver(IGridObserver* observer)
{
    if (observer && std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void GridModel::RemoveObserver(IGridObserver* observer)
{
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

void GridModel::Layout()
{
    // Observers must not be added or removed from inside a callback, because the loop runs over
    // m_observers itself. The same holds for the two notifiers below.
    for (IGridObserver* o : m_observers)
        o->OnLayoutChanged();
}

void GridModel::SelectionChanged()
{
    for (IGridObserver* o : m_observers)
        o->OnSelectionChanged();
}

void GridModel::NotifyCellChanged(int col, int row)
{
    for (IGridObserver* o : m_observers)
        o->OnCellChanged(col, row);
}

// ---------------------------------------------------------------- columns

bool GridModel::SetNumberCols(int cols)
{
    if (cols < 0)
        return false;
    m_cols.resize(static_cast<size_t>(cols), Column{m_defColWidth, CUGCell(), CUGCell()});
    // Rows are only cut here, never widened: CellForWrite grows a short row when one of its cells
    // is written. A join that reaches past the new last column is dropped whole, so with 5 columns
    // left a join of 3 to 5 goes.
    for (Row& r : m_rows) {
        if (r.cells.size() > static_cast<size_t>(cols))
            r.cells.resize(static_cast<size_t>(cols));
        std::erase_if(r.joins, [cols](const Join& j) { return j.endCol >= cols; });
    }
    if (m_lockedCols > cols)
        m_lockedCols = cols;
    ClampSelection();
    Layout();
    return true;
}

bool GridModel::SetColWidth(int col, int width)
{
    if (col < 0 || col >= GetNumberCols())
        return false;
    // A width may be 0, unlike a row height, which is at least 1.
    m_cols[static_cast<size_t>(col)].width = width < 0 ? 0 : width;
    Layout();
    return true;
}

int GridModel::GetColWidth(int col) const
{
    if (col < 0 || col >= GetNumberCols())
        return 0;
    return m_cols[static_cast<size_t>(col)].width;
}

bool GridModel::LockColumns(int count)
{
    if (count < 0 || count > GetNumberCols())
        return false;
    m_lockedCols = count;
    Layout();
    return true;
}

// ---------------------------------------------------------------- rows

bool GridModel::SetNumberRows(int rows)
{
    if (rows < 0)
        return false;
    m_rows.resize(static_cast<size_t>(rows));
    // With uniform heights, row positions are computed from the default height without m_tops, so
    // a new row count leaves nothing to refresh.
    if (!m_uniformHeights)
        HeightsChanged();
    ClampSelection();
    Layout();
    return true;
}

int GridModel::AppendRow()
{
    m_rows.emplace_back();
    HeightsChanged();
    Layout();
    return GetNumberRows() - 1;
}

bool GridModel::InsertRow(int row)
{
    // A row equal to the row count is allowed and appends.
    if (row < 0 || row > GetNumberRows())
        return false;
    m_rows.insert(m_rows.begin() + row, Row());
    // The current row stays on the same content: inserting at 2 while row 2 is current makes it 3.
    // A current row of -1 is never shifted.
    if (m_curRow >= row)
        ++m_curRow;
    // Blocks hold row indexes that no longer match the moved rows, so they are dropped instead of
    // shifted.
    m_blocks.clear();
    HeightsChanged();
    Layout();
    return true;
}

bool GridModel::DeleteRow(int row)
{
    if (row < 0 || row >= GetNumberRows())
        return false;
    m_rows.erase(m_rows.begin() + row);
    // Deleting row 3 while 5 is current makes it 4. Deleting the current row itself keeps the
    // index, which then means the following row; ClampSelection below pulls it back if the last
    // row was deleted.
    if (m_curRow > row)
        --m_curRow;
    m_blocks.clear();
    HeightsChanged();
    ClampSelection();
    Layout();
    return true;
}

void GridModel::SetDefRowHeight(int height)
{
    // The height must stay above 0 because GetRowAt divides by it.
    m_defRowHeight = height > 0 ? height : 1;
    HeightsChanged();
    Layout();
}

bool GridModel::SetRowHeight(int row, int height)
{
    if (row < 0 || row >= GetNumberRows())
        return false;
    Row& r = m_rows[static_cast<size_t>(row)];
    const int h = height > 0 ? height : 1;
    if (r.height == h)
        return true;
    r.height = h;
    // From here on positions come from the m_tops table, even if the heights later happen to be
    // equal again.
    m_uniformHeights = false;
    HeightsChanged();
    Layout();
    return true;
}

int GridModel::GetRowHeight(int row) const
{
    if (row < 0 || row >= GetNumberRows())
        return 0;
    // A stored height of 0 or less means the row follows m_defRowHeight, so it changes along with
    // SetDefRowHeight.
    const int h = m_rows[static_cast<size_t>(row)].height;
    return h > 0 ? h : m_defRowHeight;
}

// Builds the running sum of row heights on demand. There is one entry more than there are rows,
// and the last is the total height: heights 20, 30, 20 give 0, 20, 50, 70. The table is reused
// while m_topsValid is set, so a changed height or row order must reach HeightsChanged.
void GridModel::BuildTops() const
{
    if (m_topsValid)
        return;
    m_tops.resize(m_rows.size() + 1);
    long long y = 0;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        m_tops[i] = y;
        const int h = m_rows[i].height;
        y += h > 0 ? h : m_defRowHeight;
    }
    m_tops[m_rows.size()] = y;
    m_topsValid = true;
}

long long GridModel::GetRowTop(int row) const
{
    // The row count itself is a legal argument and gives the total height of all rows.
    row = std::clamp(row, 0, GetNumberRows());
    if (m_uniformHeights)
        return static_cast<long long>(row) * m_defRowHeight;
    BuildTops();
    return m_tops[static_cast<size_t>(row)];
}

int GridModel::GetRowAt(long long y) const
{
    if (y < 0)
        return -1;
    if (m_uniformHeights) {
        const long long r = y / m_defRowHeight;
        return r < GetNumberRows() ? static_cast<int>(r) : -1;
    }
    BuildTops();
    // Finds the first top beyond y and steps back one. With tops 0, 20, 50, 70, y 49 gives row 1
    // and y 50 gives row 2; y 70 lands on the closing entry and gives -1.
    const auto it = std::upper_bound(m_tops.begin(), m_tops.end(), y);
    const long long r = (it - m_tops.begin()) - 1;
    return r >= 0 && r < GetNumberRows() ? static_cast<int>(r) : -1;
}

// ---------------------------------------------------------------- cells

bool GridModel::ValidCell(int col, int row) const
{
    // Row -1 is valid here, so callers that accept body rows only must test for it themselves.
    return col >= 0 && col < GetNumberCols() && row >= -1 && row < GetNumberRows();
}

// Null means either a position outside the grid or a body cell with no property set. A heading is
// returned even when it is blank. The pointer must not be kept across changes to rows or columns.
const CUGCell* GridModel::FindCell(int col, int row) const
{
    if (!ValidCell(col, row))
        return nullptr;
    if (row == -1)
        return &m_cols[static_cast<size_t>(col)].heading;
    const Row& r = m_rows[static_cast<size_t>(row)];
    if (static_cast<size_t>(col) >= r.cells.size())
        return nullptr;
    const CUGCell& c = r.cells[static_cast<size_t>(col)];
    return c.GetPropertyFlags() ? &c : nullptr;
}

CUGCell* GridModel::CellForWrite(int col, int row)
{
    if (!ValidCell(col, row))
        return nullptr;
    if (row == -1)
        return &m_cols[static_cast<size_t>(col)].heading;
    Row& r = m_rows[static_cast<size_t>(row)];
    // Grows the row to the full column count at once, which may move its cells and invalidate
    // pointers from FindCell.
    if (r.cells.size() < m_cols.size())
        r.cells.resize(m_cols.size());
    return &r.cells[static_cast<size_t>(col)];
}

// Gives the cell's own properties without any defaults. A valid position that was never written
// succeeds with a blank cell, so false means only that the position is outside the grid.
bool GridModel::GetCell(int col, int row, CUGCell* cell) const
{
    if (!ValidCell(col, row))
        return false;
    const CUGCell* c = FindCell(col, row);
    *cell = c ? *c : CUGCell();
    return true;
}

bool GridModel::SetCell(int col, int row, const CUGCell& cell)
{
    CUGCell* c = CellForWrite(col, row);
    if (!c)
        return false;
    *c = cell;
    NotifyCellChanged(col, row);
    return true;
}

void GridModel::SetGridDefault(const CUGCell& cell)
{
    // The default is replaced, not merged: a property missing from the new cell no longer has a
    // value at this layer.
    m_gridDefault = cell;
    Layout();
}

bool GridModel::GetColDefault(int col, CUGCell* cell) const
{
    if (col < 0 || col >= GetNumberCols())
        return false;
    *cell = m_cols[static_cast<size_t>(col)].def;
    return true;
}

bool GridModel::SetColDefault(int col, const CUGCell& cell)
{
    if (col < 0 || col >= GetNumberCols())
        return false;
    m_cols[static_cast<size_t>(col)].def = cell;
    Layout();
    return true;
}

// Merges from the most general layer to the most specific, so the order of the calls matters: grid
// default, then the heading look or the column default, then the cell itself. Column defaults do
// not reach headings.
bool GridModel::GetResolvedCell(int col, int row, CUGCell* out) const
{
    if (!ValidCell(col, row))
        return false;
    *out = CUGCell();
    out->MergeFrom(m_gridDefault);
    if (row == -1)
        out->MergeFrom(m_headingLook);
    else
        out->MergeFrom(m_cols[static_cast<size_t>(col)].def);
    if (const CUGCell* c = FindCell(col, row))
        out->MergeFrom(*c);
    return true;
}

std::string GridModel::GetShownText(const CUGCell& resolved) const
{
    const int type = resolved.GetDataType();
    // The number is formatted only if one was set; a number-typed cell without it falls back to
    // its text.
    if ((type == CellDataNumber || type == CellDataCurrency) && resolved.IsPropertySet(PropNumber))
        return FormatCellNumber(resolved.GetNumber(), resolved.GetNumberDecimals(), resolved.GetNumberGrouped(),
                                m_locale);
    return resolved.GetText();
}

std::string GridModel::QuickGetText(int col, int row) const
{
    CUGCell cell;
    if (!GetResolvedCell(col, row, &cell))
        return std::string();
    return GetShownText(cell);
}

namespace {
// Reads the cell's own properties, changes one through fn and writes it back, so the others
// survive and observers get one cell notice. Starting from GetCell rather than GetResolvedCell
// keeps defaults from being copied into the cell, where later changes to them would no longer
// show.
template <typename Fn>
bool QuickSet(GridModel& model, int col, int row, Fn&& fn)
{
    CUGCell cell;
    if (!model.GetCell(col, row, &cell))
        return false;
    fn(cell);
    return model.SetCell(col, row, cell);
}
} // namespace

// As in the setters below, row -1 changes the column's heading and a position outside the grid
// returns false.
bool GridModel::QuickSetText(int col, int row, std::string_view text)
{
    return QuickSet(*this, col, row, [&](CUGCell& c) { c.SetText(text); });
}
bool GridModel::QuickSetNumber(int col, int row, double value)
{
    return QuickSet(*this, col, row, [&](CUGCell& c) { c.SetNumber(value); });
}
bool GridModel::QuickSetBool(int col, int row, bool value)
{
    return QuickSet(*this, col, row, [&](CUGCell& c) { c.SetBool(value); });
}
bool GridModel::QuickSetTextColor(int col, int row, COLORREF v)
{
    return QuickSet(*this, col, row, [&](CUGCell& c) { c.SetTextColor(v); });
}
bool GridModel::QuickSetBackColor(int col, int row, COLORREF v)
{
    return QuickSet(*this, col, row, [&](CUGCell& c) { c.SetBackColor(v); });
}
bool GridModel::QuickSetHTextColor(int col, int row, COLORREF v)
{
    return QuickSet(*this, col, row, [&](CUGCell& c) { c.SetHTextColor(v); });
}
bool GridModel::QuickSetHBackColor(int col, int row, COLORREF v)
{
    return QuickSet(*this, col, row, [&](CUGCell& c) { c.SetHBackColor(v); });
}
bool GridModel::QuickSetAlignment(int col, int row, int v)
{
    return QuickSet(*this, col, row, [&](CUGCell& c) { c.SetAlignment(v); });
}
bool GridModel::QuickSetBorder(int col, int row, int v)
{
    return QuickSet(*this, col, row, [&](CUGCell& c) { c.SetBorder(v); });
}
bool GridModel::QuickSetBorderColor(int col, int row, COLORREF v)
{
    return QuickSet(*this, col, row, [&](CUGCell& c) { c.SetBorderColor(v); });
}
bool GridModel::QuickSetFont(int col, int row, int v)
{
    return QuickSet(*this, col, row, [&](CUGCell& c) { c.SetFont(v); });
}
bool GridModel::QuickSetParam(int col, int row, long v)
{
    return QuickSet(*this, col, row, [&](CUGCell& c) { c.SetParam(v); });
}
bool GridModel::QuickSetCellType(int col, int row, int v)
{
    return QuickSet(*this, col, row, [&](CUGCell& c) { c.SetCellType(v); });
}
bool GridModel::QuickSetCellTypeEx(int col, int row, long v)
{
    return QuickSet(*this, col, row, [&](CUGCell& c) { c.SetCellTypeEx(v); });
}

void GridModel::SetNumberLocale(const NumberLocale& locale)
{
    m_locale = locale;
    Layout();
}

// ---------------------------------------------------------------- fonts

int GridModel::AddFont(std::string_view face, int height, int weight)
{
    // The returned index is the value that a cell's SetFont takes.
    m_fonts.push_back(FontInfo{std::string(face), height, weight});
    return GetNumberFonts() - 1;
}

const FontInfo* GridModel::GetFont(int index) const
{
    if (index < 0 || index >= GetNumberFonts())
        return nullptr;
    return &m_fonts[static_cast<size_t>(index)];
}

bool GridModel::SetDefFont(int index)
{
    if (!GetFont(index))
        return false;
    m_gridDefault.SetFont(index);
    Layout();
    return true;
}

// ---------------------------------------------------------------- joins

void GridModel::EnableJoins(bool on)
{
    // Turning joins off hides stored joins from GetJoinRange but does not delete them, so they
    // return when it is turned on again.
    m_joins = on;
    Layout();
}

// Joins columns within one body row; the ends may come in either order, but one column alone is
// refused. The checks come before the erase, so a refused call leaves existing joins as they were.
bool GridModel::JoinCells(int startCol, int startRow, int endCol, int endRow)
{
    if (!m_joins || startRow != endRow || startRow < 0 || startRow >= GetNumberRows())
        return false;
    if (startCol > endCol)
        std::swap(startCol, endCol);
    if (startCol < 0 || endCol >= GetNumberCols() || startCol == endCol)
        return false;
    auto& joins = m_rows[static_cast<size_t>(startRow)].joins;
    // A new join replaces any it overlaps.
    std::erase_if(joins, [&](const Join& j) { return j.startCol <= endCol && j.endCol >= startCol; });
    joins.push_back(Join{startCol, endCol});
    Layout();
    return true;
}

bool GridModel::UnJoinCells(int col, int row)
{
    if (row < 0 || row >= GetNumberRows())
        return false;
    auto& joins = m_rows[static_cast<size_t>(row)].joins;
    const size_t before = joins.size();
    std::erase_if(joins, [col](const Join& j) { return col >= j.startCol && col <= j.endCol; });
    if (joins.size() == before)
        return false;
    Layout();
    return true;
}

bool GridModel::GetJoinRange(int col, int row, int* startCol, int* endCol) const
{
    if (!m_joins || row < 0 || row >= GetNumberRows())
        return false;
    // Joins in a row never overlap, as JoinCells sees to that, so the first match is the only one.
    for (const Join& j : m_rows[static_cast<size_t>(row)].joins)
        if (col >= j.startCol && col <= j.endCol) {
            *startCol = j.startCol;
            *endCol = j.endCol;
            return true;
        }
    return false;
}

// ---------------------------------------------------------------- selection

void GridModel::SetCurrentCellMode(int mode)
{
    m_cellMode = mode;
    SelectionChanged();
}

void GridModel::SetHighlightRow(bool on)
{
    m_highlightRow = on;
    SelectionChanged();
}

void GridModel::SetMultiSelectMode(bool on)
{
    m_multiSelect = on;
    if (!on)
        m_blocks.clear();
    SelectionChanged();
}

// Brings the selection back inside the grid after it shrinks. Without rows or columns the current
// cell becomes -1, -1. A block that starts outside is dropped and one that only ends outside is
// trimmed: with 10 rows left, rows 8 to 12 become 8 to 9.
void GridModel::ClampSelection()
{
    const int rows = GetNumberRows();
    const int cols = GetNumberCols();
    if (rows == 0 || cols == 0) {
        m_curRow = -1;
        m_curCol = -1;
    } else if (m_curRow >= rows) {
        m_curRow = rows - 1;
    }
    if (m_curCol >= cols)
        m_curCol = cols - 1;
    std::erase_if(m_blocks, [&](const Block& b) { return b.r1 >= rows || b.c1 >= cols; });
    for (Block& b : m_blocks) {
        b.r2 = std::min(b.r2, rows - 1);
        b.c2 = std::min(b.c2, cols - 1);
    }
}

// Moves the current cell to the nearest valid position, so row 12 of 10 rows becomes 9, and
// returns the row that was current before.
int GridModel::SetCurrentCell(int col, int row)
{
    const int old = m_curRow;
    if (GetNumberRows() == 0 || GetNumberCols() == 0) {
        m_curRow = m_curCol = -1;
    } else {
        m_curCol = std::clamp(col, 0, GetNumberCols() - 1);
        m_curRow = std::clamp(row, 0, GetNumberRows() - 1);
    }
    SelectionChanged();
    return old;
}

void GridModel::SelectCell(int col, int row, bool add, bool extend)
{
    if (!ValidCell(col, row) || row < 0)
        return;
    // Without multi-select no block is kept; the current cell alone marks the selection, and this
    // call does not move it.
    if (!m_multiSelect) {
        m_blocks.clear();
        SelectionChanged();
        return;
    }
    // Extending spans from the anchor to this cell, and the anchor stays put: with it at row 4,
    // extending to row 2 gives 2 to 4 and then to row 7 gives 4 to 7. With add, the newest block
    // is replaced and earlier ones stay.
    if (extend && m_anchorRow >= 0) {
        Block b{std::min(m_anchorCol, col), std::min(m_anchorRow, row), std::max(m_anchorCol, col),
                std::max(m_anchorRow, row)};
        if (!add || m_blocks.empty())
            m_blocks.clear();
        else
            m_blocks.pop_back();
        m_blocks.push_back(b);
    } else {
        if (!add)
            m_blocks.clear();
        m_blocks.push_back(Block{col, row, col, row});
        m_anchorCol = col;
        m_anchorRow = row;
    }
    SelectionChanged();
}

void GridModel::ClearSelections()
{
    m_blocks.clear();
    m_anchorCol = m_anchorRow = -1;
    SelectionChanged();
}

bool GridModel::IsSelected(int col, int row) const
{
    // m_curRow is -1 when there is no current cell, so without this test the heading row would
    // count as selected.
    if (row < 0)
        return false;
    if (row == m_curRow && (m_highlightRow || col == m_curCol))
        return true;
    for (const Block& b : m_blocks)
        if (row >= b.r1 && row <= b.r2 && (m_highlightRow || (col >= b.c1 && col <= b.c2)))
            return true;
    return false;
}

// Leaves out the current cell, unlike IsSelected. With row highlighting on, a block covers its
// rows across all columns.
bool GridModel::IsInSelectionBlock(int col, int row) const
{
    for (const Block& b : m_blocks)
        if (row >= b.r1 && row <= b.r2 && (m_highlightRow || (col >= b.c1 && col <= b.c2)))
            return true;
    return false;
}

int GridModel::GetFirstSelectedRow() const
{
    // The smallest row among the current one and the block starts: current 6 with blocks at 3 and
    // 8 gives 3. The result is -1 if there is neither.
    int first = m_curRow;
    for (const Block& b : m_blocks)
        if (first < 0 || b.r1 < first)
            first = b.r1;
    return first;
}

// ---------------------------------------------------------------- sort

int DefaultCompareCells(const CUGCell* a, const CUGCell* b, int flags)
{
    // Tested before the descending swap, so missing cells sort last in both directions.
    if (!a || !b)
        return (a ? 0 : 1) - (b ? 0 : 1);
    if (flags & SortDescending)
        std::swap(a, b);
    const int type = a->GetDataType();
    if (type == CellDataNumber || type == CellDataBool || type == CellDataCurrency) {
        const double x = a->GetNumber();
        const double y = b->GetNumber();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const std::string& x = a->GetText();
    const std::string& y = b->GetText();
    if (x.empty() || y.empty())
        return (x.empty() ? 1 : 0) - (y.empty() ? 1 : 0);
    const int r = x.compare(y);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

bool GridModel::SortBy(int col, int flags, const SortCompare& compare)
{
    if (col < 0 || col >= GetNumberCols() || !compare)
        return false;
    const size_t c = static_cast<size_t>(col);
    // Gives null for a body cell without properties, as FindCell does, so compare must accept null
    // on either side.
    auto cellOf = [c](const Row& r) -> const CUGCell* {
        return c < r.cells.size() && r.cells[c].GetPropertyFlags() ? &r.cells[c] : nullptr;
    };
    // The sort moves whole rows, with their heights and joins. Equal rows keep their order, so
    // sorting by a second column first and the main one after gives a two-level sort. compare must
    // order cells consistently, as std::stable_sort requires.
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [&](const Row& a, const Row& b) { return compare(cellOf(a), cellOf(b), flags) < 0; });
    m_blocks.clear();
    // Rows with different heights have moved, so their tops must be summed anew.
    HeightsChanged();
    Layout();
    SelectionChanged();
    return true;
}

} // namespace gridkit
