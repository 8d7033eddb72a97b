// The controller's side of the log: what the hub and the background thread
// write, and the settings that say whether anything is written at all.
#include "app/Global.h"

#include "app/LogMessages.h"
#include "app/LogWriter.h"

// The mask is copied to moduleMask_ whether or not the read succeeded, so it matches what
// LoadAppSettings left in settings_; the result only reports the read.
bool Global::LoadSettings(const std::string& path)
{
    const bool read = LoadAppSettings(path, &settings_);
    moduleMask_.store(static_cast<uint32_t>(settings_.logSet.moduleMask));
    return read;
}

// Any set bit lets a message through here, whatever module it names; only a mask of zero stops it.
void Global::WriteLog(const IPCS_LOG_MES& message)
{
    if (ModuleMask() != 0)
        LogWriter::Instance().Write(message);
}

void Global::TracePack(const INTER_PACK& message, int count, bool taken)
{
    LogWriter::Instance().WritePackTrace(message, count, taken);
}

void Global::LogLine(const std::string& text)
{
    if (ModuleMask() & kLogInitExit)
        LogWriter::Instance().WriteLine(text);
}

// Goes straight to WriteLog instead of PushLog, so a report that the log ring is full needs no
// room in that ring.
void Global::WriteDropLine(const std::string& line)
{
    IPCS_LOG_MES message;
    message.form = 0;
    message.module = kLogNet;
    message.level = 1;
    INTER_PACK::SetString(message.title, "drops");
    INTER_PACK::SetString(message.text, line.c_str());
    WriteLog(message);
}

// Called from OnReceive on a socket thread, so the message is queued by PushLog and written after
// the background thread drains it.
void Global::LogRawBytes(const ServerLink& link, const unsigned char* bytes, size_t n)
{
    PushLog(MakeRawBytesLog(link.GetKind() == ServerLink::Quote ? kQuoteRawTitle : kTradeRawTitle, bytes, n));
}

void Global::LogReceive(const ServerLink& link, const NET_PACK& pack)
{
    const bool quote = link.GetKind() == ServerLink::Quote;
    PushLog(MakeReceiveLog(pack, quote ? kQuoteReceiveTitle : kTradeReceiveTitle, quote ? 2 : 4));
}

// The message stays owned here and is freed once Post returns.
void Global::LogParsedRecord(const NET_PACK_PARSE& record)
{
    if (auto message = MakeParsedPackLog(record))
        Post(message.get());
}

void Global::LogSend(const NET_PACK& pack)
{
    if (auto message = MakeSendLog(SendTitle(pack.serviceKind), pack))
        Post(message.get());
}
