#pragma once
// The hidden export command of order entry (kind 4) and the cancel view
// (kind 5): the grid as a CSV file the user names.
namespace gridkit {
class GridModel;
}
class QWidget;

namespace trade {

int ExportGridAsCsv(QWidget* parent, const gridkit::GridModel& grid, int kind);

} // namespace trade
