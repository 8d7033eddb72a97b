/* A security library that loads but lacks most of its functions. */
#include "banksafe/BankLibraryApi.h"

int Init(const char* configPath)
{
    (void)configPath;
    return 0;
}

void Release(void) {}
