#pragma once
// The browser of the information dialog: a text browser over the local
// pages of one directory. Pages, their style sheets and links are read as
// GBK; images are read as they are. Nothing outside the page directory is
// ever loaded, links to other places are not followed, and no script runs
// (the text browser has no engine for one).
#include <QTextBrowser>

#include <string>
#include <string_view>

class CExplorer1 : public QTextBrowser {
public:
    explicit CExplorer1(QWidget* parent = nullptr);

    // The directory pages are read from; nothing is readable until it is set.
    void SetPageDirectory(const std::string& directory);
    const std::string& PageDirectory() const { return m_directory; }

    // Shows a page of the page directory, by its path there; false, with the
    // current page kept, when it is missing or lies outside the directory.
    bool Navigate(const std::string& page);
    // Shows an HTML text given in GBK.
    void ShowHtml(std::string_view gbkHtml);

    // The file of a page path, inside the page directory; empty when the
    // path leads elsewhere or there is no such file.
    std::string ResolvePage(const std::string& page) const;

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    void OnAnchor(const QUrl& link);

    std::string m_directory;
};
