#include "app/CExplorer1.h"

#include "platform/QtText.h"

#include <QByteArray>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool ReadWholeFile(const std::string& path, std::string* out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

} // namespace

CExplorer1::CExplorer1(QWidget* parent) : QTextBrowser(parent)
{
    // Links are ours to follow: only to pages of the directory.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) { OnAnchor(link); });
}

void CExplorer1::SetPageDirectory(const std::string& directory)
{
    m_directory = directory;
    document()->setBaseUrl(QUrl());
}

std::string CExplorer1::ResolvePage(const std::string& page) const
{
    if (m_directory.empty() || page.empty())
        return {};
    std::error_code ec;
    fs::path root = fs::weakly_canonical(fs::path(m_directory), ec);
    if (ec)
        return {};
    if (!root.has_filename() && root.has_relative_path())
        root = root.parent_path(); // "dir/" ends in an empty element
    const fs::path file = fs::weakly_canonical(root / fs::path(page).relative_path(), ec);
    if (ec || !fs::is_regular_file(file, ec))
        return {};
    // Inside the directory: symbolic links and ".." that lead out are refused.
    const auto [rootEnd, fileAt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    if (rootEnd != root.end() || fileAt == file.end())
        return {};
    return file.string();
}

bool CExplorer1::Navigate(const std::string& page)
{
    const std::string file = ResolvePage(page);
    std::string html;
    if (file.empty() || !ReadWholeFile(file, &html))
        return false;
    // Relative links and images of the page resolve against its own folder.
    const std::string folder = fs::path(page).relative_path().parent_path().generic_string();
    document()->setBaseUrl(QUrl(QString::fromStdString(folder.empty() ? std::string() : folder + "/")));
    ShowHtml(html);
    return true;
}

void CExplorer1::ShowHtml(std::string_view gbkHtml) { setHtml(platform::FromGbk(gbkHtml)); }

void CExplorer1::OnAnchor(const QUrl& link)
{
    // Only relative links stay among the pages; anything with a scheme or
    // a host would leave them.
    if (!link.isRelative() || !link.host().isEmpty())
        return;
    if (link.path().isEmpty()) {
        if (link.hasFragment())
            scrollToAnchor(link.fragment()); // a place within the page
        return;
    }
    const QUrl target = document()->baseUrl().resolved(link);
    if (Navigate(target.path().toStdString()) && target.hasFragment())
        scrollToAnchor(target.fragment());
}

QVariant CExplorer1::loadResource(int type, const QUrl& name)
{
    if (!name.isRelative() || !name.host().isEmpty())
        return {};
    const std::string file = ResolvePage(name.path().toStdString());
    std::string bytes;
    if (file.empty() || !ReadWholeFile(file, &bytes))
        return {};
    if (type == QTextDocument::HtmlResource || type == QTextDocument::StyleSheetResource)
        return platform::FromGbk(bytes);
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
