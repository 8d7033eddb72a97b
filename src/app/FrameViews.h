#pragma once
// The views of the main frame, made by ViewId. Each is a widget, a receiver
// of the controller and a message window (the frame posts UM_VIEW_ACTIVATE
// to it). Views whose own window is not built yet are stood in for by plain
// placeholders; CreateFrameView names the class of each id, so a view that
// arrives replaces its placeholder in one line there.
#include "common/PkRgTransView.h"
#include "common/PkRgWnd.h"
#include "platform/MessageWindow.h"

#include <QLabel>
#include <QTreeWidget>

#include <string>

struct FrameView {
    QWidget* widget = nullptr;
    IPackRegist* receiver = nullptr;
    platform::MessageWindow* window = nullptr;

    template <class View>
    static FrameView Of(View* view)
    {
        return {view, view, view};
    }
};

// Null parts when the view cannot be made.
FrameView CreateFrameView(int viewId, QWidget* parent);

// What the frame asks of particular views; found on the view's widget.
class IFrameFunctionTree {
public:
    virtual ~IFrameFunctionTree() = default;
    // Deletes every item, then adds the roots in order.
    virtual void FillRoots(int count, const char* const* texts, const int* itemData, const int* images) = 0;
    // Adds children under root rootIndex (images indexed from the root's
    // first child image) and expands it; a missing root changes nothing.
    virtual void AddChildren(int rootIndex, int count, const char* const* texts, const int* itemData,
                             const int* images) = 0;
};

class IFrameOrderEntry {
public:
    virtual ~IFrameOrderEntry() = default;
    virtual void SetMode(int mode) = 0;
};

class IFrameQuotation {
public:
    virtual ~IFrameQuotation() = default;
    // False when no commodity is selected.
    virtual bool GetSelectedCommodity(std::string* market, std::string* commodity) = 0;
};

// A stand-in for a view not built yet: its name and id, the activations and
// the figure or login data it was last given.
class CPlaceholderView : public QLabel, public platform::MessageWindow, public IPkRgTransView,
                         public IFrameOrderEntry {
public:
    CPlaceholderView(int viewId, const QString& name, QWidget* parent);
    ~CPlaceholderView() override;

    bool AcceptPack(const INTER_PACK* message) override;
    void SetMode(int mode) override { m_mode = mode; }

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

// A stand-in for the function tree: the items the frame gives it, and a
// selection that switches the trading pane.
class CPlaceholderTree : public QTreeWidget, public platform::MessageWindow, public IPkRgWnd,
                         public IFrameFunctionTree {
public:
    explicit CPlaceholderTree(QWidget* parent);
    ~CPlaceholderTree() override;

    bool Accept(const INTER_PACK* message) override;
    void FillRoots(int count, const char* const* texts, const int* itemData, const int* images) override;
    void AddChildren(int rootIndex, int count, const char* const* texts, const int* itemData,
                     const int* images) override;
    // Selects the first child (under any root) that carries value.
    void SelectByData(int value);

protected:
    void OnMessage(unsigned msg, platform::WPARAM wParam, platform::LPARAM lParam) override;

private:
    void OnSelectionChanged();
};
