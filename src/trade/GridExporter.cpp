/*
 * Turns a grid into CSV bytes and writes them to a chosen path. BuildCsvText walks the heading row
 * and the data rows, passing each cell through formula marking, GBK conversion and quoting in that
 * order. Export then asks the chooser for a path, offering a name made from the kind and the local
 * time, and hands the bytes to WriteFile. A failed write reaches the user through the reporter,
 * while a cancelled choice ends silently.
 */
#include "trade/GridExporter.h"

#include "platform/TextCodec.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace trade {

const char* GridExporter::KindName(int kind)
{
    switch (kind) {
    case ExportAccountHis: return "AccountHis";
    case ExportBargainHis: return "BargainHis";
    case ExportBargain: return "Bargain";
    case ExportConsign: return "Consign";
    case ExportOrder: return "Order";
    case ExportReConsign: return "ReConsign";
    // ExportCsv and unknown numbers share this stem, giving names such as "CSV20130506093015.csv".
    default: return "CSV";
    }
}

std::string GridExporter::MakeFileName(time_t now) const
{
    std::tm tm{};
    localtime_r(&now, &tm);
    char text[64];
    // Fixed widths with leading zeros make names of one kind sort by time. tm counts years from
    // 1900 and months from 0, hence the two additions.
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d.csv", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return std::string(KindName(kind_)) + text;
}

std::string GridExporter::QuoteCsvField(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (const char ch : text) {
        // A quote inside the field is written twice, so a"b becomes "a""b" and the reader does not
        // take it for the field's end.
        if (ch == '"')
            out += '"';
        out += ch;
    }
    out += '"';
    return out;
}

namespace {

// A text a spreadsheet would take for a formula gets a leading apostrophe;
// numbers (a negative amount) stay as shown.
bool LooksLikeFormula(const std::string& text)
{
    if (text.empty())
        return false;
    const char c = text[0];
    return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
}

std::string CellField(const gridkit::GridModel& grid, int col, int row)
{
    gridkit::CUGCell cell;
    std::string shown;
    bool isText = true;
    if (grid.GetResolvedCell(col, row, &cell)) {
        shown = grid.GetShownText(cell);
        const int type = cell.GetDataType();
        // A cell counts as a number only when its type is number or currency and a number has
        // really been set. Other cells are treated as text, even if they look like "-5.00".
        isText = !((type == gridkit::CellDataNumber || type == gridkit::CellDataCurrency) &&
                   cell.IsPropertySet(gridkit::PropNumber));
    }
    // The apostrophe goes in before quoting, so that it lands inside the quotes: =A1 becomes
    // "'=A1". A number cell showing -5.00 is left alone and can still be summed.
    if (isText && LooksLikeFormula(shown))
        shown.insert(shown.begin(), '\'');
    // Characters without a GBK form come out as '?'.
    return GridExporter::QuoteCsvField(platform::Utf8ToGbk(shown));
}

std::string Line(const gridkit::GridModel& grid, int row)
{
    std::string line;
    for (int c = 0; c < grid.GetNumberCols(); ++c) {
        if (c > 0)
            line += ',';
        line += CellField(grid, c, row);
    }
    return line;
}

} // namespace

std::string GridExporter::BuildCsvText(const gridkit::GridModel& grid)
{
    // Row -1 is the heading row. Its line end is written even when the grid has no rows.
    std::string text = Line(grid, -1);
    text += "\r\n";
    const int rows = grid.GetNumberRows();
    for (int r = 0; r < rows; ++r) {
        text += Line(grid, r);
        if (r + 1 < rows)
            text += "\r\n";
    }
    return text;
}

bool GridExporter::WriteFile(const std::string& path, const std::string& bytes, std::string* error)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        *error = std::strerror(errno);
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // A signal interrupted the call before anything was written, so the same bytes are tried
        // again.
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes sets no errno, so it is reported as EIO; retrying it could loop for
        // ever.
        if (n <= 0) {
            *error = std::strerror(n < 0 ? errno : EIO);
            ::close(fd);
            return false;
        }
        // A write may take only part of the bytes; the next round continues behind them.
        done += static_cast<size_t>(n);
    }
    // Some file systems report a failed write only on closing, so success is not claimed before
    // this.
    if (::close(fd) != 0) {
        *error = std::strerror(errno);
        return false;
    }
    return true;
}

int GridExporter::Export(const std::string& text) const
{
    if (!choose_)
        return 0;
    const std::optional<std::string> path = choose_(MakeFileName());
    if (!path || path->empty())
        return 0;
    std::string error;
    if (!WriteFile(*path, text, &error)) {
        if (report_)
            report_("无法保存文件 " + *path + "：" + error);
        return 0;
    }
    return 1;
}

} // namespace trade
