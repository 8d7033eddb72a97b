#pragma once
// The grid's scroll bars. CUGScroll is the plain bar over QScrollBar, one
// implementation for both directions; CUGVScroll and CUGHScroll are its two
// directions. The skinned pair lives in UGScrollBarsX.h. Both looks leave
// the grid's side to UGScrollBarLink.
#include "gridkit/UGScrollBar.h"
#include "gridkit/UGScrollBarLink.h"

#include <QScrollBar>

namespace gridkit {

class CUGCtrl;

class CUGScroll : public QScrollBar, public IUGScrollBar {
    Q_OBJECT
public:
    QWidget* Widget() override { return this; }
    void SyncWithGrid() override;
    void ResetSync() override { m_link.Reset(); }
    ScrollBarInfo GetInfo() const override { return m_link.Info(); }
    void Scroll(int code, int pos) override { m_link.Scroll(code, pos, this); }

protected:
    // Made as a child of the grid with the bar's object name.
    CUGScroll(CUGCtrl* grid, Qt::Orientation orientation, const char* name);
    bool event(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    void Apply();
    void OnAction(int action);

    UGScrollBarLink m_link;
    bool m_applying = false;
};

class CUGVScroll : public CUGScroll {
    Q_OBJECT
public:
    explicit CUGVScroll(CUGCtrl* grid);
};

class CUGHScroll : public CUGScroll {
    Q_OBJECT
public:
    explicit CUGHScroll(CUGCtrl* grid);
};

} // namespace gridkit
