/*
 * Both bank libraries as a careless implementation could be: every output
 * buffer filled to its last byte without a terminator, and an answer
 * whose first fetch reports the size the test chose (ROGUE_CONTENT_SIZE)
 * as needed. Loaded as either library.
 */
#include "banksafe/BankLibraryApi.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static char g_calls[256];

/* The buffer lengths DLL_GetResponseContent was called with, "4096,101,". */
BANK_API const char* RogueCallLog(void)
{
    return g_calls;
}

int Init(const char* configPath)
{
    (void)configPath;
    return 0;
}

void Release(void) {}

int GetLastErrorMsg(char* buffer, int* length)
{
    memset(buffer, 'E', (size_t)*length);
    return 0;
}

int GetCertDates(char* notBefore, char* notAfter)
{
    memcpy(notBefore, "201001010000009999", BANKSAFE_CERT_DATE_SIZE);
    memcpy(notAfter, "203012310000009999", BANKSAFE_CERT_DATE_SIZE);
    return 0;
}

int CreateSSOPkg(const char* loginXml, char* package, int* length)
{
    (void)loginXml;
    memset(package, 'P', (size_t)*length);
    return 0;
}

int VerifySSOToken(const char* answer)
{
    (void)answer;
    return 5;
}

int CreateBankSSOTokenSign(const char* signXml, char* signature, int* length)
{
    (void)signXml;
    memset(signature, 'S', (size_t)*length);
    return *length;
}

int DLL_Init(void)
{
    g_calls[0] = '\0';
    return 1;
}

#ifndef ROGUE_WITHOUT_SET_OPTION
int DLL_SetOption(const char* name, const char* value)
{
    (void)name;
    (void)value;
    return 0;
}
#endif

int DLL_Post(const char* url, const char* body, int bodyLength)
{
    (void)url;
    (void)body;
    (void)bodyLength;
    return 0;
}

static int Answer(char* buffer, int* length)
{
    const char* env = getenv("ROGUE_CONTENT_SIZE");
    const int size = env ? atoi(env) : 0;
    const size_t used = strlen(g_calls);
    snprintf(g_calls + used, sizeof g_calls - used, "%d,", *length);
    /* The first call reports the chosen size as needed; later ones fill. */
    if (size > 0 && used == 0) {
        *length = size;
        return 1;
    }
    memset(buffer, 'C', (size_t)*length);   /* no terminator */
    return 0;
}

int DLL_GetResponseHeader(char* buffer, int* length)
{
    return Answer(buffer, length);
}

int DLL_GetResponseContent(char* buffer, int* length)
{
    return Answer(buffer, length);
}

void DLL_Release(void) {}
