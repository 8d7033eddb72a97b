/*
 * Turns quote records into grid cells and keeps the indexes that let later updates find their
 * rows. UpdateFromMap merges a map into copy_, and its row writes end in WriteRow, which fills the
 * cells, notes the code of the row and lists the cells that start to flash. FlashTick then takes
 * those cells back to black. SetColumnTable must come before SetupSheet, which derives the
 * columns, minimum widths and key column from the table. Selection, double clicks and keys leave
 * through the post callback.
 */
#include "quote/QuotListModel.h"

#include "gridkit/UGKeys.h"
#include "platform/NumberText.h"
#include "platform/TextCodec.h"
#include "quote/QuoteViewMessages.h"

#include <algorithm>
#include <cmath>

namespace quote {

using gridkit::CUGCell;

namespace {

bool IsAscii(std::string_view s)
{
    for (unsigned char c : s)
        if (c >= 0x80)
            return false;
    return true;
}

// ASCII bytes are the same in GBK and UTF-8, so just text with high bytes needs converting.
std::string ToCellText(const std::string& gbk) { return IsAscii(gbk) ? gbk : platform::GbkToUtf8(gbk); }

// Numbers are compared as shown to three decimals; truncation happens in
// doubles so that no value is ever narrowed into an int.
bool ShownNumberDiffers(double a, double b)
{
    // A NaN or infinity counts as a change just when the other value is finite, so NaN followed by
    // NaN doesn't flash.
    if (!std::isfinite(a) || !std::isfinite(b))
        return std::isfinite(a) != std::isfinite(b);
    // 1.2501 and 1.2509 both truncate to 1250 and count as equal; 1.2515 gives 1251 and differs.
    return std::trunc(a * 1000.0) != std::trunc(b * 1000.0);
}

} // namespace

QuotListModel::QuotListModel(gridkit::GridModel& grid) : grid_(grid) {}

void QuotListModel::SetColumnTable(const QuotaColumnTable* table)
{
    table_ = table;
    entries_.clear();
    if (table_ == nullptr)
        return;
    for (const auto& [p, id] : table_->order) {
        // Positions may have gaps: entries at 0 and 3 make four slots, with 1 and 2 left null for
        // WriteRow to skip.
        if (static_cast<int>(entries_.size()) <= p)
            entries_.resize(static_cast<size_t>(p) + 1, nullptr);
        entries_[static_cast<size_t>(p)] = FindQuotaColumn(*table_, id);
    }
}

void QuotListModel::SetupDefaults(int font)
{
    CUGCell def;
    grid_.GetGridDefault(&def);
    def.SetBackColor(kBlack);
    def.SetHBackColor(kBlack);
    def.SetTextColor(kCellText);
    def.SetHTextColor(kCellText);
    def.SetNumberGrouped(false);
    def.SetBorder(gridkit::BorderNone);
    def.SetFont(font);
    grid_.SetGridDefault(def);
}

void QuotListModel::SetupSheet(int headingFont)
{
    grid_.SetSideHeadingWidth(0);
    grid_.SetCurrentCellMode(gridkit::CellModeFocus);
    grid_.SetHighlightRow(false);
    grid_.SetMultiSelectMode(false);
    visibleCols_ = table_ != nullptr ? CountVisibleQuotaColumns(*table_) : 0;
    grid_.SetNumberCols(visibleCols_);
    grid_.LockColumns(kLockedColumns);
    grid_.SetTopHeadingHeight(kHeadingHeight);
    grid_.SetDefRowHeight(kRowHeight);
    minWidths_.clear();
    // Stays -1 when no visible column is marked as key; WriteRow then remembers no codes, and
    // GetRowRecord finds nothing. With several key columns the last one visited wins.
    keyCol_ = -1;
    if (table_ == nullptr)
        return;
    for (const auto& [p, id] : table_->order) {
        const CQuotaColItem* entry = FindQuotaColumn(*table_, id);
        if (entry == nullptr || !entry->visible)
            continue;
        CUGCell h;
        h.SetBackColor(kBlack);
        h.SetTextColor(0xFFFFFF);
        h.SetHBackColor(0x323232);
        h.SetHTextColor(0xFFFFFF);
        h.SetBorder(gridkit::BorderBottom);
        h.SetBorderColor(kHeadingPen);
        h.SetText(entry->title);
        h.SetAlignment(gridkit::AlignRight | gridkit::AlignVCenter);
        h.SetFont(headingFont);
        grid_.SetCell(p, -1, h);
        grid_.SetColWidth(p, entry->width);
        minWidths_.push_back(entry->width);
        if (entry->key)
            keyCol_ = p;
    }
}

bool QuotListModel::IsRowVisible(std::string_view code) const { return tab_ == 0 || filter_.Holds(tab_, code); }

void QuotListModel::UpdateFromMap(const QuoteMap& map, bool newerOnly)
{
    // An empty copy means a first fill: rows are rebuilt from nothing, so every index that refers
    // to old row numbers is cleared along with them.
    if (copy_.empty()) {
        grid_.SetNumberRows(0);
        rowOfCode_.clear();
        codeOfRow_.clear();
        textSource_.clear();
        flashing_.clear();
        markedRow_ = -1;
        grid_.SetNumberRows(static_cast<int>(map.size()));
        int row = 0;
        for (const auto& [key, record] : map) {
            // The source runs in key order, so each entry belongs at the end and the hint saves a
            // search. Row -1 means the entry has no row in the grid.
            Entry& entry = copy_.emplace_hint(copy_.end(), key, Entry{record, -1})->second;
            if (!IsRowVisible(key.code))
                continue;
            entry.row = row;
            WriteRow(row++, record, false, true);
        }
        firstFillDone_ = false;
    } else {
        // Both maps run in key order: one walk finds every known key.
        const QuoteMap::KeyLess less;
        auto own = copy_.begin();
        for (const auto& [key, record] : map) {
            while (own != copy_.end() && less(own->first, key))
                ++own;
            // No own entry equals this key. With own keys A and C and an incoming B, the walk
            // stops at C and B goes in before it; stepping past B afterwards puts the walk back on
            // C.
            if (own == copy_.end() || less(key, own->first)) {
                own = copy_.emplace_hint(own, key, Entry{record, -1});
                firstFillDone_ = false;
                if (IsRowVisible(key.code)) {
                    // A later arrival is appended at the bottom, so after the first fill the row
                    // order need not follow the key order.
                    FillRow(-1, record, false);
                    own->second.row = grid_.GetNumberRows() - 1;
                }
                ++own;
                continue;
            }
            Entry& entry = own->second;
            ++own;
            // An equal stamp isn't newer: with 100 stored, an incoming 100 is skipped and 101 is
            // taken.
            if (newerOnly && !(record.updateStamp > entry.record.updateStamp))
                continue;
            entry.record = record;
            if (!IsRowVisible(key.code))
                continue;
            if (entry.row >= 0) {
                FillRow(entry.row, record, true);
            } else {
                // The entry is visible but has no row yet. The code lookup reuses a row that
                // already carries the code, or else has one appended; the index then tells which
                // row it was.
                UpdateRowByCode(key.code, keyCol_, record);
                entry.row = RowOfCode(key.code);
            }
        }
    }
    // Columns are fitted again after the first fill and whenever new keys arrived, but not after
    // plain value changes, which would measure all rows each time.
    if (!firstFillDone_) {
        if (bestFit_)
            bestFit_();
        firstFillDone_ = true;
    }
}

void QuotListModel::FillRow(int row, const QuoteRecord& record, bool flash)
{
    bool isNew = false;
    // Row -1 asks for a new row at the end; other rows outside the grid are ignored.
    if (row == -1) {
        row = grid_.GetNumberRows();
        if (!grid_.InsertRow(row))
            return;
        CUGCell first;
        grid_.GetCell(0, row, &first);
        first.SetNumber(row + 1);
        first.SetBorder(gridkit::BorderNone);
        grid_.SetCell(0, row, first);
        isNew = true;
    } else if (row < 0 || row >= grid_.GetNumberRows()) {
        return;
    }
    WriteRow(row, record, flash, isNew);
}

void QuotListModel::WriteRow(int row, const QuoteRecord& record, bool flash, bool isNew)
{
    if (table_ == nullptr)
        return;
    std::string text;
    const int cols = std::min(static_cast<int>(entries_.size()), grid_.GetNumberCols());
    for (int p = 0; p < cols; ++p) {
        const CQuotaColItem* entry = entries_[static_cast<size_t>(p)];
        if (entry == nullptr)
            continue;
        const int id = entry->fieldId;
        // Column 0 shows the row's number counted from 1, whatever field its entry names.
        if (p == 0)
            text = std::to_string(row + 1);
        else
            record.FormatField(id, text);
        platform::COLORREF colour = 0xFFFFFF;
        record.FieldColor(id, colour);

        CUGCell cell;
        grid_.GetCell(p, row, &cell);
        // Read before SetParam overwrites it, because the end of the loop needs it to tell whether
        // this cell is already in the flash list.
        const long oldState = cell.IsPropertySet(gridkit::PropParam) ? cell.GetParam() : FlashNone;
        cell.SetBackColor(kBlack);
        cell.SetHBackColor(kBlack);
        // Each write starts from no flash, so rewriting a cell with an unchanged number ends a
        // flash that is still running.
        long state = FlashNone;
        if (text == "-") {
            // The result is ignored, but the dash must be recorded: for "A", "-", "A" the second
            // "A" then differs from the stored source and is written. Without this the cell would
            // keep its dash.
            TextSourceChanged(p, row, text);
            cell.SetText("-");
            cell.SetAlignment(gridkit::AlignRight | gridkit::AlignVCenter);
            colour = kDashText;
        } else if (entry->kind == QuotaColNumber) {
            // The old number has to be taken before SetNumber replaces it.
            const double before = cell.GetNumber();
            const double value = platform::ParseDouble(text);
            cell.SetNumber(value);
            cell.SetNumberDecimals(entry->decimals);
            cell.SetAlignment(gridkit::AlignRight | gridkit::AlignVCenter);
            // This field is coloured by its sign in whole hundredths: 0.5 gives 50 and red, -0.5
            // gives -50 and green, while 0.004 gives 0 and keeps the colour from FieldColor.
            if (id == 55) {
                const double hundredths = std::trunc(value * 100.0);
                if (hundredths > 0)
                    colour = 0x0000FF;
                else if (hundredths < 0)
                    colour = 0x00FF00;
            }
            // A new row has no earlier value to compare with, so it never flashes.
            if (!isNew && flash && ShownNumberDiffers(before, value)) {
                state = FlashNew;
                cell.SetBackColor(kFlashBack);
            }
        } else {
            // Comparing the raw bytes avoids converting unchanged text. The second test covers a
            // fresh cell whose text is empty: it equals the empty slot, yet still has to be
            // written once.
            if (TextSourceChanged(p, row, text) || !cell.IsPropertySet(gridkit::PropText))
                cell.SetText(ToCellText(text));
            cell.SetAlignment(gridkit::AlignRight | gridkit::AlignVCenter);
        }
        cell.SetParam(state);
        cell.SetTextColor(colour);
        cell.SetHTextColor(colour);
        grid_.SetCell(p, row, cell);
        if (state != FlashNone && oldState == FlashNone)
            flashing_.emplace_back(p, row);
        if (p == keyCol_)
            RememberCode(row, record.commodityCode);
    }
}

bool QuotListModel::TextSourceChanged(int col, int row, const std::string& gbk)
{
    const size_t cols = static_cast<size_t>(grid_.GetNumberCols());
    // Row by row layout: with 10 columns, row 3 and column 4 land at 34. The index holds just
    // while the column count stays the same.
    const size_t at = static_cast<size_t>(row) * cols + static_cast<size_t>(col);
    if (textSource_.size() <= at)
        textSource_.resize(std::max(at + 1, static_cast<size_t>(grid_.GetNumberRows()) * cols));
    if (textSource_[at] == gbk)
        return false;
    textSource_[at] = gbk;
    return true;
}

void QuotListModel::RememberCode(int row, const std::string& code)
{
    if (static_cast<int>(codeOfRow_.size()) <= row)
        codeOfRow_.resize(static_cast<size_t>(row) + 1);
    // An unchanged code needs no index work; an empty code on a fresh row equals the blank slot
    // and isn't indexed either.
    if (codeOfRow_[static_cast<size_t>(row)] == code)
        return;
    codeOfRow_[static_cast<size_t>(row)] = code;
    rowOfCode_.emplace(code, row); // the first row of a code keeps it
}

int QuotListModel::RowOfCode(std::string_view code) const
{
    const auto it = rowOfCode_.find(std::string(code));
    return it == rowOfCode_.end() ? -1 : it->second;
}

void QuotListModel::UpdateRowByCode(std::string_view code, int keyCol, const QuoteRecord& record)
{
    (void)keyCol; // rows are indexed by the key column's code when written
    // An unknown code gives -1, which FillRow takes as a request to append a row.
    const int row = RowOfCode(code);
    FillRow(row, record, true);
}

// Returns 1 when a record is found, else 0; a null out makes it a mere existence test. The key
// uses the market set on the model, so a row's code is looked up in that market alone.
int QuotListModel::GetRowRecord(int row, QuoteRecord* out) const
{
    if (row < 0 || row >= grid_.GetNumberRows() || row >= static_cast<int>(codeOfRow_.size()))
        return 0;
    const auto it = copy_.find(QuoteMap::Key{market_, codeOfRow_[static_cast<size_t>(row)]});
    if (it == copy_.end())
        return 0;
    if (out != nullptr)
        *out = it->second.record;
    return 1;
}

void QuotListModel::SetMark(int row, bool on)
{
    for (int c = 0; c < grid_.GetNumberCols(); ++c) {
        CUGCell cell;
        grid_.GetCell(c, row, &cell);
        cell.SetBorder(on ? gridkit::BorderBottom : gridkit::BorderNone);
        if (on)
            cell.SetBorderColor(kSelectionPen);
        grid_.SetCell(c, row, cell);
    }
}

void QuotListModel::SelectRow(int row)
{
    const int rows = grid_.GetNumberRows();
    // A row past the end changes nothing and the present mark stays; a negative row removes the
    // mark and posts nothing.
    if (row >= rows)
        return;
    // Only SelectRow draws row borders, so clearing the last marked row
    // leaves every other row without one.
    if (markedRow_ >= 0 && markedRow_ < rows && markedRow_ != row)
        SetMark(markedRow_, false);
    if (row < 0) {
        markedRow_ = -1;
        return;
    }
    grid_.ClearSelections();
    SetMark(row, true);
    markedRow_ = row;
    if (goto_)
        goto_(0, row);
    else
        grid_.SetCurrentCell(0, row);
    // WPARAM carries the column count and LPARAM the row.
    if (post_)
        post_(UM_QUOTE_ROW_SELECTED, static_cast<platform::WPARAM>(grid_.GetNumberCols()), row);
}

void QuotListModel::FlashTick()
{
    // A cell that settled and changed again between two ticks was listed
    // twice: each cell takes one step per tick.
    std::sort(flashing_.begin(), flashing_.end());
    flashing_.erase(std::unique(flashing_.begin(), flashing_.end()), flashing_.end());
    std::vector<std::pair<int, int>> still;
    for (const auto& [col, row] : flashing_) {
        if (col == 0)
            continue;
        const CUGCell* stored = grid_.FindCell(col, row);
        if (stored == nullptr || !stored->IsPropertySet(gridkit::PropParam))
            continue;
        const long state = stored->GetParam();
        if (state == FlashNone)
            continue;
        CUGCell cell = *stored;
        // A flash lasts two ticks: the first turns new into shown, the second restores black. With
        // ticks at 1.0 and 2.0 seconds, a change at 0.4 stays blue until 2.0.
        if (state == FlashNew) {
            cell.SetBackColor(kFlashBack);
            cell.SetParam(FlashShown);
            still.emplace_back(col, row);
        } else {
            cell.SetBackColor(kBlack);
            cell.SetParam(FlashNone);
        }
        grid_.SetCell(col, row, cell);
    }
    flashing_.swap(still);
}

long QuotListModel::FlashStateOf(int col, int row) const
{
    const CUGCell* cell = grid_.FindCell(col, row);
    return cell != nullptr && cell->IsPropertySet(gridkit::PropParam) ? cell->GetParam() : FlashNone;
}

void QuotListModel::DoubleClicked(int col, int row)
{
    // Selecting first puts the selection message ahead of the open message.
    SelectRow(row);
    if (post_)
        post_(UM_QUOTE_OPEN_ROW, static_cast<platform::WPARAM>(col), row);
}

bool QuotListModel::KeyDown(int vk)
{
    bool handled = false;
    if (vk == gridkit::VK_UP || vk == gridkit::VK_DOWN) {
        const int current = grid_.GetCurrentRow();
        // Up from row 0 gives -1, which clears the mark; down from row 4 of 5 gives 5, which
        // SelectRow ignores.
        SelectRow(vk == gridkit::VK_UP ? (current < 0 ? -1 : current - 1) : current + 1);
        handled = true;
    }
    // Every key is posted, the arrows too, after any selection message they caused.
    if (post_)
        post_(WM_KEYDOWN, static_cast<platform::WPARAM>(vk), 0);
    return handled;
}

void QuotListModel::TabSelected(long tab)
{
    tab_ = tab;
    QuoteMap own;
    for (const auto& [key, entry] : copy_)
        own.Set(key.market, key.code, entry.record);
    UpdateFromMap(own, true);
}

} // namespace quote
