#pragma once
// The modeless "交易所信息" dialog: a browser over the exchange's information
// pages in base3/ of the program directory. The controller creates it
// hidden when the main frame is created and keeps it until it ends; nothing
// shows it yet. It never keeps the program running: closing the main
// window ends the program even while this dialog is open.
//
// For the controller: construct it (no parent) once the main frame exists,
// with the program directory, leave it hidden, and destroy it before the
// application object.
//
// The page directory, head and foot are prepared for pages built from
// texts: head + GBK body + foot makes a page that ShowHtml can show.
#include <QDialog>

#include <string>
#include <vector>

class CExplorer1;

class CDlgInfo : public QDialog {
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 400;
    static constexpr int kIconResource = 128;

    // programDirectory ends with '/'. The dialog stays hidden.
    explicit CDlgInfo(const std::string& programDirectory, QWidget* parent = nullptr);
    ~CDlgInfo() override;

    CExplorer1* Browser() const { return m_browser; }
    // "<program directory>base3/".
    const std::string& PageDirectory() const { return m_pageDirectory; }
    // The HTML that opens and closes a page, in GBK.
    const std::string& PageHead() const { return m_pageHead; }
    const std::string& PageFoot() const { return m_pageFoot; }
    std::vector<std::string>& PageList() { return m_pageList; }

private:
    CExplorer1* m_browser;
    std::vector<std::string> m_pageList;
    std::string m_pageDirectory;
    std::string m_pageHead;
    std::string m_pageFoot;
};
