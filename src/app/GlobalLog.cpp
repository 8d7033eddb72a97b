// The controller's side of the log.
#include "app/Global.h"

void Global::WriteLog(const IPCS_LOG_MES&) {}
void Global::WriteDropLine(const std::string&) {}
void Global::LogRawBytes(const ServerLink&, const unsigned char*, size_t) {}
void Global::LogReceive(const ServerLink&, const NET_PACK&) {}
void Global::LogParsedRecord(const NET_PACK_PARSE&) {}
void Global::LogSend(const NET_PACK&) {}
