#pragma once
// Saving a trading list as a CSV file, exactly as its grid shows it: GBK
// text, every field quoted, lines ended by CR LF (the last row has none),
// headings first, then every row (the summary and the placeholder row
// included). The exporter knows nothing of the records behind the grid.
//
// The file is chosen through an injected chooser (the save dialog in the
// program, a fixed path in tests); failures are reported through an
// injected reporter and never count as written.
#include "gridkit/GridModel.h"

#include <ctime>
#include <functional>
#include <optional>
#include <string>

namespace trade {

// Which list is exported; the kind only chooses the file name's stem.
enum ExportKind : int {
    ExportAccountHis = 0, // delivery statements
    ExportBargainHis = 1, // deal history
    ExportBargain = 2,    // day deals
    ExportConsign = 3,    // day orders
    ExportOrder = 4,      // positions
    ExportReConsign = 5,  // cancellable orders
    ExportCsv = 6,
};

class GridExporter {
public:
    // The chosen path for a proposed file name; nullopt when cancelled.
    // The chooser asks before an existing file is replaced.
    using ChooseFile = std::function<std::optional<std::string>(const std::string& proposedName)>;
    using ReportError = std::function<void(const std::string& messageUtf8)>;

    GridExporter() = default;
    GridExporter(ChooseFile choose, ReportError report) : choose_(std::move(choose)), report_(std::move(report)) {}

    void SetKind(int kind) { kind_ = kind; }
    int Kind() const { return kind_; }
    static const char* KindName(int kind);
    // The stem and the local time: "BargainHis20130506093015.csv".
    std::string MakeFileName(time_t now) const;
    std::string MakeFileName() const { return MakeFileName(std::time(nullptr)); }

    // The file's bytes for the grid as shown.
    static std::string BuildCsvText(const gridkit::GridModel& grid);
    // Doubles every double quote and encloses the field in double quotes.
    static std::string QuoteCsvField(const std::string& text);

    // 1 when the grid's text was written, 0 when cancelled or failed.
    int BuildCsv(const gridkit::GridModel& grid) const { return Export(BuildCsvText(grid)); }
    int Export(const std::string& text) const;

    // Writes bytes to path, replacing what the file held; false with a
    // reason when opening, writing or closing fails.
    static bool WriteFile(const std::string& path, const std::string& bytes, std::string* error);

private:
    int kind_ = ExportCsv;
    ChooseFile choose_;
    ReportError report_;
};

} // namespace trade
