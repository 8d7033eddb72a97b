/*
 * Builds a non-modal window filled by one page browser and prepares the pieces of a GBK page. The
 * constructor hands the browser its page directory but loads no page and does not show the window.
 */
#include "app/CDlgInfo.h"

#include "app/CExplorer1.h"
#include "controls/ResourceBitmaps.h"
#include "platform/TextCodec.h"

#include <QIcon>
#include <QPixmap>
#include <QVBoxLayout>

// The head is converted to GBK because it holds a Chinese font name and joins GBK body text that
// is decoded in one go; the foot is plain ASCII, the same bytes in GBK.
CDlgInfo::CDlgInfo(const std::string& programDirectory, QWidget* parent)
    : QDialog(parent), m_browser(new CExplorer1(this)), m_pageDirectory(programDirectory + "base3/"),
      m_pageHead(platform::Utf8ToGbk(
          "<html><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\" />"
          "<body id=\"CDlgInfo\" bgcolor=\"white\"><div style=\"background-color: #FFFFFF; font-family: 黑体; "
          "font-size: x-large; font-weight: bold; width: 540px;\" align=\"center\">")),
      m_pageFoot("</div></body></html>")
{
    // A hidden helper window: it must neither keep the program alive nor
    // count as its last window.
    setAttribute(Qt::WA_QuitOnClose, false);
    setModal(false);
    const QImage icon = controls::LoadResourceBitmap(kIconResource);
    if (!icon.isNull())
        setWindowIcon(QIcon(QPixmap::fromImage(icon)));
    setWindowTitle(QStringLiteral("交易所信息"));
    resize(kWidth, kHeight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    m_browser->SetPageDirectory(m_pageDirectory);
}

// The browser and the layout are Qt children of the dialog and are deleted with it.
CDlgInfo::~CDlgInfo() = default;
