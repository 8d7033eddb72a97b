/*
 * Shows a password field and a button over the trade part and decides whether the lock may be
 * lifted. OnUnlock compares the typed text with the account's password: a match posts an
 * IPCS_PASS_LOCK pack with lock 0, while a mismatch posts UM_UNLOCK_FAILED, whose box is shown
 * from OnMessage. Showing the view, activating it or receiving a lock pack closes the open trade
 * boxes.
 */
#include "trade/CViewLockScreen.h"

#include "controls/DialogTemplate.h"
#include "trade/TemplateControls.h"
#include "trade/TradeTemplates.h"

#include "common/CommandMessages.h"
#include "controls/CPromptEdit.h"
#include "platform/MessageBox.h"
#include "platform/QtColor.h"
#include "platform/QtText.h"
#include "platform/SecureWipe.h"
#include "trade/LockScreenModel.h"
#include "trade/TradeModalBoxes.h"
#include "trade/TradeViewMessages.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

using namespace trade;

CViewLockScreen::CViewLockScreen(QWidget* parent) : QWidget(parent), IPkRgTransView(&m_hWnd)
{
    m_font = QFont(QStringLiteral("宋体"));
    m_font.setPointSize(9);
    // Item 1019 has to be created as a CPromptEdit here, because the lookup below asks for that
    // type; the other items get no special control.
    CreateTemplateControls(this, kLockScreenTemplateId, [](const controls::DialogItemTemplate& item, QWidget* owner) {
        return item.id == 1019 ? new CPromptEdit(owner) : nullptr;
    });
    m_edit = FindControlAs<CPromptEdit>(this, 1019);
    m_unlock = FindControlAs<QPushButton>(this, 1022);
    m_scaler.Apply(TradeTemplates(), this, kLockScreenTemplateId, 96.0);
    m_edit->setEchoMode(QLineEdit::Password);
    m_edit->SetPrompt(QStringLiteral("请输入交易密码以解锁"), &m_font);
    m_edit->installEventFilter(this);
    m_unlock->installEventFilter(this);
    connect(m_unlock, &QPushButton::clicked, this, [this] { OnUnlock(); });
    Layout();
}

CViewLockScreen::~CViewLockScreen()
{
    // The message window goes first, while the edit still exists; Qt deletes the child controls
    // later, in the QWidget destructor.
    DestroyMessageWindow();
    ClearEdit();
}

bool CViewLockScreen::AcceptPack(const INTER_PACK* message)
{
    return message && message->Code() == IPC_PASS_LOCK;
}

void CViewLockScreen::ClearEdit()
{
    m_edit->clear();
}

void CViewLockScreen::OnUnlock()
{
    // OnUnlock is public, so it can be called while the view is hidden; no unlock is posted then.
    if (!isVisible())
        return;
    std::string typed = platform::ToGbk(m_edit->text());
    const UnlockResult result = CheckUnlock(typed, Password());
    // Wiped before the switch, so the copy does not stay in memory while a message box waits for
    // the user.
    platform::SecureWipe(typed);
    switch (result) {
    case UnlockResult::EmptyInput:
        platform::MessageBox(this, QStringLiteral("请输入密码!"), QStringLiteral("提示"), platform::MB_ICONWARNING);
        m_edit->setFocus();
        break;
    case UnlockResult::WrongPassword:
        // The wrong text is not left for the next person at the keyboard.
        ClearEdit();
        PostMessage(UM_UNLOCK_FAILED, 1, 0);
        break;
    case UnlockResult::Unlocked: {
        ClearEdit();
        IPCS_PASS_LOCK unlock;
        unlock.lock = 0;
        PostPack(&unlock);
        break;
    }
    }
}

void CViewLockScreen::OnMessage(unsigned msg, platform::WPARAM wParam, platform::LPARAM)
{
    if (msg == UM_UNLOCK_FAILED) {
        if (wParam != 0) {
            platform::MessageBox(this, QStringLiteral("解锁失败,密码错误!"), QStringLiteral("提示"),
                                 platform::MB_ICONWARNING);
            m_edit->setFocus();
        }
        return;
    }
    if (msg == UM_VIEW_ACTIVATE) {
        // The controller shows the lock: nothing of the trade part stays open over it.
        CloseTradeModalBoxes();
        ClearEdit();
        m_edit->setFocus();
        return;
    }
    if (msg != UM_PACK_ARRIVED)
        return;
    Drain([](INTER_PACK& message) {
        // The lock covers the trade part: nothing opened over it stays usable.
        if (message.Code() == IPC_PASS_LOCK && static_cast<IPCS_PASS_LOCK&>(message).lock != 0)
            CloseTradeModalBoxes();
    });
    // Text typed before the view was hidden is gone when the lock next appears.
    if (!isVisible())
        ClearEdit();
}

bool CViewLockScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter in the field just moves to the button; a second Enter there unlocks. Returning
            // true stops the key from being handled again by the control.
            if (watched == m_edit) {
                m_unlock->setFocus();
                return true;
            }
            if (watched == m_unlock) {
                OnUnlock();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CViewLockScreen::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    CloseTradeModalBoxes();
}

void CViewLockScreen::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Layout();
}

void CViewLockScreen::Layout()
{
    // The controls are centred in an area of at least 300 by 200, which keeps their positions
    // positive. At 800 by 600 the edit is at 325, 290 and ends at row 309, so the button starts at
    // 330, leaving a gap of 20 pixels.
    const int w = std::max(width(), 300);
    const int h = std::max(height(), 200);
    m_edit->setGeometry(w / 2 - 75, h / 2 - 10, 150, 20);
    m_unlock->move(w / 2 - m_unlock->width() / 2, m_edit->geometry().bottom() + 1 + 20);
}

void CViewLockScreen::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), platform::ToQColor(kViewBackground));
}
