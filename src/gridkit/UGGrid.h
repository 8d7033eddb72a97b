#pragma once
// The cell area of a CUGCtrl: headings and cells in one widget. It only
// paints and forwards input; the control decides everything.
#include <QWidget>

namespace gridkit {

class CUGCtrl;

class CUGGrid : public QWidget {
    Q_OBJECT
public:
    explicit CUGGrid(CUGCtrl* ctrl);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    // Tab and Shift+Tab reach the grid's key handling.
    bool focusNextPrevChild(bool next) override;

private:
    CUGCtrl* m_ctrl;
};

} // namespace gridkit
