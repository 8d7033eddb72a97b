/*
 * The two libraries the bank signing client loads at run time, as C exports:
 * the security library (certificate, single-sign-on package, token check,
 * signatures) and the HTTP library (one post at a time, then its answer).
 * Texts are NUL-terminated GBK. An output buffer comes with its size in
 * *length; the library never writes more than that, terminator included.
 */
#ifndef VELMORA_BANK_LIBRARY_API_H
#define VELMORA_BANK_LIBRARY_API_H

#ifdef __cplusplus
extern "C" {
#endif

#define BANK_API __attribute__((visibility("default")))

/* File names looked for in the program directory. */
#define BANKSAFE_LIBRARY_FILE "libbanksafe.so"
#define HTTPDLL_LIBRARY_FILE "libhttpdll.so"

/* Security library. */
#define BANKSAFE_CERT_DATE_SIZE 18

/* configPath: banksafecfg.ini. 0 = ready. */
BANK_API int Init(const char* configPath);
BANK_API void Release(void);
/* 0 or more: buffer holds the last failure's message (*length = its size
 * without terminator); negative: no message. */
BANK_API int GetLastErrorMsg(char* buffer, int* length);
/* Two buffers of BANKSAFE_CERT_DATE_SIZE: validity start and end as local
 * "yyyymmddhhmmss". 0 = success. */
BANK_API int GetCertDates(char* notBefore, char* notAfter);
/* Signs the login XML; 0 = success, buffer holds the package text. */
BANK_API int CreateSSOPkg(const char* loginXml, char* package, int* length);
/* The bank's answer body; 0 = the bank accepted the login. */
BANK_API int VerifySSOToken(const char* answer);
/* Signs the signing XML; greater than 0 = success (the signature's size),
 * buffer holds the signature; -1 = declined, report nothing; 0 or another
 * negative value = failure to report. */
BANK_API int CreateBankSSOTokenSign(const char* signXml, char* signature, int* length);

typedef int (*BankSafeInitFn)(const char*);
typedef void (*BankSafeReleaseFn)(void);
typedef int (*BankSafeGetLastErrorMsgFn)(char*, int*);
typedef int (*BankSafeGetCertDatesFn)(char*, char*);
typedef int (*BankSafeCreateSSOPkgFn)(const char*, char*, int*);
typedef int (*BankSafeVerifySSOTokenFn)(const char*);
typedef int (*BankSafeCreateBankSSOTokenSignFn)(const char*, char*, int*);

/* HTTP library. */

/* Nonzero = ready. */
BANK_API int DLL_Init(void);
/* Settings, after DLL_Init: "cafile" (PEM bundle; empty = system store),
 * "connect_timeout_ms", "timeout_ms". 0 = accepted. */
BANK_API int DLL_SetOption(const char* name, const char* value);
/* Posts body (bodyLength bytes) to url and keeps the answer (at most 1 MiB
 * each of header and body; a larger answer fails). 0 = sent and answered.
 * With a "cafile", only that CA is trusted. */
BANK_API int DLL_Post(const char* url, const char* body, int bodyLength);
/* 0 = buffer holds the last answer's header / body as text; nonzero = not
 * delivered, *length then holds the size needed without terminator. */
BANK_API int DLL_GetResponseHeader(char* buffer, int* length);
BANK_API int DLL_GetResponseContent(char* buffer, int* length);
BANK_API void DLL_Release(void);
/* Optional. 0: buffer holds why the last post failed (libcurl's text for a
 * connection failure; *length = its size without terminator); negative: the
 * last post did not fail, or no buffer. */
BANK_API int DLL_GetLastErrorMsg(char* buffer, int* length);

typedef int (*HttpDllInitFn)(void);
typedef int (*HttpDllSetOptionFn)(const char*, const char*);
typedef int (*HttpDllPostFn)(const char*, const char*, int);
typedef int (*HttpDllGetResponseFn)(char*, int*);
typedef void (*HttpDllReleaseFn)(void);
typedef int (*HttpDllGetLastErrorMsgFn)(char*, int*);

#ifdef __cplusplus
}
#endif

#endif
