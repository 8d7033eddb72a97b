#pragma once
// Cell types: how a cell is drawn, measured and what a click on it does.
// Index 0 (normal) and 1 (check box) are built into every grid; a grid
// registers others with CUGCtrl::AddCellType and puts the index into the
// cell (CUGCell::SetCellType), the style into CUGCell::SetCellTypeEx.
#include "gridkit/UGCell.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;
class QFontMetrics;

namespace gridkit {

class CUGCtrl;

enum BuiltInCellType : int {
    CellTypeNormal = 0,
    CellTypeCheckBox = 1,
};

// Messages of OnCellTypeNotify(id, col, row, msg, param).
enum CellTypeMessage : int {
    NotifyCheckBoxSet = 1,   // param: the new value (1 checked, 0 clear)
    NotifyButtonClicked = 2, // param: 0
};

// Check-box styles (cell type ex).
enum CheckBoxStyle : long {
    CheckBoxCheckMark = 0x01, // a check mark; without it a cross
    CheckBoxUseAlign = 0x02,  // placed by the cell alignment; else at the left
};

// Button styles (cell type ex).
enum ButtonStyle : long {
    ButtonUseCellColors = 0x10, // face and text in the cell's colours
};

// Sort-arrow styles (cell type ex).
enum SortArrowStyle : long {
    SortArrowUp = 0x01,
    SortArrowDown = 0x02,
};

// What the grid resolved for one cell to draw.
struct CellLook {
    QColor text;
    QColor back;
    QFont font;
    int align = AlignLeft | AlignVCenter;
    bool selected = false;
    bool pressed = false; // the mouse is down on this cell
};

class CUGCellType {
public:
    virtual ~CUGCellType() = default;
    // The index under which the grid registered this type.
    int GetID() const { return m_id; }

    // Background, then content; the grid draws borders and focus afterwards.
    virtual void OnDraw(QPainter& p, const QRect& rect, const CUGCell& cell, const QString& text,
                        const CellLook& look);
    // The size the cell needs to show everything.
    virtual QSize GetBestSize(const QFontMetrics& fm, const CUGCell& cell, const QString& text) const;
    // Mouse button on the cell (updn 1 down, 0 up): true when the type handled it.
    virtual bool OnLClicked(CUGCtrl& grid, int col, int row, int updn, const QRect& rect, const QPoint& point);

protected:
    void DrawText(QPainter& p, const QRect& rect, const QString& text, const CellLook& look) const;

private:
    friend class CUGCtrl;
    int m_id = -1;
};

class CUGCheckBoxType : public CUGCellType {
public:
    void OnDraw(QPainter& p, const QRect& rect, const CUGCell& cell, const QString& text,
                const CellLook& look) override;
    QSize GetBestSize(const QFontMetrics& fm, const CUGCell& cell, const QString& text) const override;
    // A press inside the box toggles it, then the grid is notified.
    bool OnLClicked(CUGCtrl& grid, int col, int row, int updn, const QRect& rect, const QPoint& point) override;
    static QRect BoxRect(const QRect& cell, const CUGCell& c);
};

// A push button showing the cell's text; pressed on the mouse going down,
// it notifies when the button is let go over the same cell.
class CUGButtonType : public CUGCellType {
public:
    void OnDraw(QPainter& p, const QRect& rect, const CUGCell& cell, const QString& text,
                const CellLook& look) override;
    QSize GetBestSize(const QFontMetrics& fm, const CUGCell& cell, const QString& text) const override;
    bool OnLClicked(CUGCtrl& grid, int col, int row, int updn, const QRect& rect, const QPoint& point) override;

private:
    int m_downCol = -1;
    int m_downRow = -2;
};

// A heading that shows its text and an arrow for the sort direction.
class CUGSortArrowType : public CUGCellType {
public:
    void OnDraw(QPainter& p, const QRect& rect, const CUGCell& cell, const QString& text,
                const CellLook& look) override;
    QSize GetBestSize(const QFontMetrics& fm, const CUGCell& cell, const QString& text) const override;
};

} // namespace gridkit
