#pragma once
// The grid as a CSV file the user names: the list views' export button, and
// the hidden export command of order entry (kind 4) and the cancel view
// (kind 5).
#include "trade/GridExporter.h"

#include <optional>
#include <string>

namespace gridkit {
class GridModel;
}
class QWidget;

namespace trade {

// The save dialog for a CSV file; it asks before an existing file is replaced.
std::optional<std::string> ChooseCsvFile(QWidget* parent, const std::string& proposed);

// Errors are shown in a box over `parent`; `choose` unset: ChooseCsvFile.
int ExportGridAsCsv(QWidget* parent, const gridkit::GridModel& grid, int kind,
                    GridExporter::ChooseFile choose = {});

} // namespace trade
