/*
 * Checks the exchange information dialog and its embedded browser against a small page tree
 * written to disk. The fixture builds a fresh temporary directory before each test and removes it
 * afterwards, so every dialog is constructed on `dir_` and finds its pages under `base3/`. Pages
 * and page parts are GBK bytes, while expected texts are Unicode, so passing comparisons also
 * prove the decoding. The navigation test depends on order, because relative links resolve against
 * the page left by the previous step.
 */
#include "app/CDlgInfo.h"
#include "app/CExplorer1.h"
#include "platform/TextCodec.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class DlgInfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer
        // to a literal.
        char pattern[] = "/tmp/velmora-info-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        // The trailing slash matters: file names are appended by plain concatenation, giving for
        // example `dir_` + "base3/index.html".
        dir_ = std::string(pattern) + "/";
        // Creates both levels in one call, and must precede the writes because ofstream makes no
        // directories.
        fs::create_directories(dir_ + "base3/news");
        Write("base3/index.html", "<html><body><p>\xBD\xBB\xD2\xD7\xCB\xF9\xB9\xAB\xB8\xE6</p>" // 交易所公告
                                  "<a href=\"news/one.html\">one</a> <a href=\"http://example.com/x.html\">web</a>"
                                  "<a href=\"../secret.html\">out</a><script>document.write('ran')</script>"
                                  "</body></html>");
        Write("base3/news/one.html", "<p>\xD2\xBB\xBA\xC5</p>"); // 一号
        Write("secret.html", "<p>secret</p>");
        // The link's own path lies inside `base3`, but its target does not, so comparing path text
        // alone would let it through.
        fs::create_symlink(dir_ + "secret.html", dir_ + "base3/link.html");
    }
    void TearDown() override { fs::remove_all(dir_); }
    void Write(const std::string& name, const std::string& bytes)
    {
        // The temporary stream closes at the end of this statement, so the page is complete on
        // disk before the next step.
        std::ofstream(dir_ + name, std::ios::binary) << bytes;
    }

    std::string dir_;
};

} // namespace

TEST_F(DlgInfoTest, CreatedHiddenWithItsTitleSizeAndPageParts)
{
    CDlgInfo dialog(dir_);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.isModal());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("交易所信息"));
    EXPECT_EQ(dialog.size(), QSize(640, 400));
    EXPECT_EQ(dialog.PageDirectory(), dir_ + "base3/");
    EXPECT_EQ(dialog.Browser()->PageDirectory(), dir_ + "base3/");
    EXPECT_TRUE(dialog.PageList().empty());
    EXPECT_EQ(platform::GbkToUtf8(dialog.PageHead()),
              "<html><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\" />"
              "<body id=\"CDlgInfo\" bgcolor=\"white\"><div style=\"background-color: #FFFFFF; font-family: 黑体; "
              "font-size: x-large; font-weight: bold; width: 540px;\" align=\"center\">");
    EXPECT_EQ(dialog.PageFoot(), "</div></body></html>");

    // Shown, the browser fills the dialog.
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(dialog.Browser()->geometry(), dialog.rect());
    dialog.hide();
}

// The main window's close ends the program even with this dialog open.
TEST_F(DlgInfoTest, NeverTheLastWindow)
{
    CDlgInfo dialog(dir_);
    QWidget main;
    const bool quitOnLast = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(true);
    main.show();
    dialog.show();
    // Fires only once exec() is running; closing the window earlier would quit no loop.
    QTimer::singleShot(0, &main, [&main] { main.close(); });
    // Only when the dialog kept the program alive.
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(7); });
    // 0 means closing `main` ended the loop; 7 would come from the fallback timer after five
    // seconds.
    EXPECT_EQ(QApplication::exec(), 0);
    dialog.hide();
    // The setting is application-wide, so the saved value goes back for later tests.
    QApplication::setQuitOnLastWindowClosed(quitOnLast);
}

TEST_F(DlgInfoTest, PagesAreReadAsGbkFromTheirDirectoryOnly)
{
    CDlgInfo dialog(dir_);
    CExplorer1* browser = dialog.Browser();
    ASSERT_TRUE(browser->Navigate("index.html"));
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("交易所公告")));
    // Fails if the script executes, and equally if its source is displayed as text.
    EXPECT_FALSE(browser->toPlainText().contains(QStringLiteral("ran")));

    // Refused: outside the directory, through a link leading out, missing.
    for (const char* page : {"../secret.html", "link.html", "missing.html", "/etc/hostname", ""})
        EXPECT_FALSE(browser->Navigate(page)) << page;
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("交易所公告"))) << "the page stays";

    // Links: a page of the directory is followed, the web and the way out not.
    emit browser->anchorClicked(QUrl("http://example.com/x.html"));
    // From index.html this resolves to the existing `secret.html`, so the refusal cannot be due to
    // a missing file.
    emit browser->anchorClicked(QUrl("../secret.html"));
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("交易所公告")));
    emit browser->anchorClicked(QUrl("news/one.html"));
    EXPECT_EQ(browser->toPlainText().trimmed(), QStringLiteral("一号"));
    // Relative to the page shown now: news/one.html -> ../index.html.
    emit browser->anchorClicked(QUrl("../index.html#top"));
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("交易所公告")));
    emit browser->anchorClicked(QUrl("#end")); // within the page: stays
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("交易所公告")));
}

TEST_F(DlgInfoTest, HeadBodyAndFootMakeAPage)
{
    CDlgInfo dialog(dir_);
    dialog.Browser()->ShowHtml(dialog.PageHead() + "\xC9\xCF\xCA\xD0" + dialog.PageFoot()); // 上市
    EXPECT_EQ(dialog.Browser()->toPlainText().trimmed(), QStringLiteral("上市"));
}
