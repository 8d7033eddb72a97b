#pragma once
// Every message class, for code that routes or handles many of them.
#include "common/CommandMessages.h"
#include "common/FrameMessages.h"
#include "common/NetMessages.h"
#include "common/QuotaDataRequest.h"
#include "common/QuotaDataRespond.h"
#include "common/QuotaMark.h"
#include "common/QuotaSettings.h"
#include "common/RecvList.h"
#include "common/StatusMessages.h"
#include "common/SyncMessages.h"
#include "common/ViewInitData.h"
