#pragma once
// The views of the main frame, made by ViewId. Each is a widget, a receiver
// of the controller and a message window (the frame posts UM_VIEW_ACTIVATE
// to it). CreateFrameView makes the program's views; the placeholders below
// stand in for them where a test wants views it can look into.
#include "common/PkRgTransView.h"
#include "common/PkRgWnd.h"
#include "platform/MessageWindow.h"

#include <QLabel>
#include <QTreeWidget>

#include <functional>
#include <string>

class BankSignClient;

struct FrameView {
    QWidget* widget = nullptr;
    IPackRegist* receiver = nullptr;
    platform::HWND window = 0; // where UM_VIEW_ACTIVATE goes

    template <class View>
    static FrameView Of(View* view)
    {
        return {view, view, view->GetSafeHwnd()};
    }
};

using FrameViewFactory = std::function<FrameView(int viewId, QWidget* parent)>;

// The program's view of the id (null parts for an unknown id). signer: the
// bank signing client that order entry and cancel sign with.
FrameView CreateFrameView(int viewId, QWidget* parent, BankSignClient* signer);
// Placeholders for every id, for tests of the frame itself.
FrameView CreatePlaceholderView(int viewId, QWidget* parent);

// What the frame asks of particular views, whichever kind they are; false
// when the widget is not of that kind.
bool FrameFillTree(QWidget* tree, int rootCount, const char* const* texts, const int* itemData, const int* images);
bool FrameAddTreeChildren(QWidget* tree, int rootIndex, int count, const char* const* texts, const int* itemData,
                          const int* images);
bool FrameSetOrderEntryMode(QWidget* view, int mode);
bool FrameSelectedCommodity(QWidget* board, std::string* market, std::string* commodity);

// A stand-in view: its name and id, the activations and the figure or login
// data it was last given.
class CPlaceholderView : public QLabel, public platform::MessageWindow, public IPkRgTransView {
public:
    CPlaceholderView(int viewId, const QString& name, QWidget* parent);
    ~CPlaceholderView() override;

    bool AcceptPack(const INTER_PACK* message) override;
    void SetMode(int mode) { m_mode = mode; }

    int ViewId() const { return m_viewId; }
    int Mode() const { return m_mode; }
    int Activations() const { return m_activations; }
    // The last IPCS_QUOTA_FIGURE_INIT pushed into it.
    const std::string& FigureMarket() const { return m_market; }
    const std::string& FigureCommodity() const { return m_commodity; }
    int Figures() const { return m_figures; }

protected:
    void OnMessage(unsigned msg, platform::WPARAM wParam, platform::LPARAM lParam) override;

private:
    int m_viewId;
    int m_mode = 0;
    int m_activations = 0;
    int m_figures = 0;
    std::string m_market;
    std::string m_commodity;
};

// A stand-in function tree: the items the frame gives it, and a selection
// that switches the trading pane.
class CPlaceholderTree : public QTreeWidget, public platform::MessageWindow, public IPkRgWnd {
public:
    explicit CPlaceholderTree(QWidget* parent);
    ~CPlaceholderTree() override;

    bool Accept(const INTER_PACK* message) override;
    void FillRoots(int count, const char* const* texts, const int* itemData, const int* images);
    void AddChildren(int rootIndex, int count, const char* const* texts, const int* itemData, const int* images);
    // Selects the first child (under any root) that carries value.
    void SelectByData(int value);

protected:
    void OnMessage(unsigned msg, platform::WPARAM wParam, platform::LPARAM lParam) override;

private:
    void OnSelectionChanged();
};
