/*
 * Hands Qt's paint, mouse, key, wheel and menu events to the owning control, which holds the
 * grid's state and does the work.
 */
#include "gridkit/UGGrid.h"

#include "gridkit/UGCtrl.h"

#include <QContextMenuEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

namespace gridkit {

CUGGrid::CUGGrid(CUGCtrl* ctrl)
    : QWidget(ctrl), m_ctrl(ctrl)
{
    setObjectName("CUGGrid");
    setFocusPolicy(Qt::StrongFocus);
    // Qt skips clearing the background, so PaintGrid has to fill the whole clip.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true); // the sizing cursor over heading edges
}

void CUGGrid::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    m_ctrl->PaintGrid(p, e->rect());
}

void CUGGrid::mousePressEvent(QMouseEvent* e) { m_ctrl->GridMousePress(e); }
void CUGGrid::mouseReleaseEvent(QMouseEvent* e) { m_ctrl->GridMouseRelease(e); }
void CUGGrid::mouseMoveEvent(QMouseEvent* e) { m_ctrl->GridMouseMove(e); }
void CUGGrid::mouseDoubleClickEvent(QMouseEvent* e) { m_ctrl->GridDoubleClick(e); }
void CUGGrid::keyPressEvent(QKeyEvent* e) { m_ctrl->GridKeyPress(e); }

void CUGGrid::wheelEvent(QWheelEvent* e)
{
    // 120 units are one wheel notch and move three rows; a delta of 240 lowers the top row by 6,
    // and SetTopRow clamps it.
    const int notches = e->angleDelta().y() / 120;
    if (notches != 0)
        m_ctrl->SetTopRow(m_ctrl->GetTopRow() - 3 * notches);
    e->accept();
}

void CUGGrid::contextMenuEvent(QContextMenuEvent* e)
{
    m_ctrl->GridContextMenu(e->pos(), e->globalPos());
    e->accept();
}

bool CUGGrid::focusNextPrevChild(bool)
{
    // False tells Qt that focus did not move, so it delivers Tab as a key press.
    return false;
}

} // namespace gridkit
