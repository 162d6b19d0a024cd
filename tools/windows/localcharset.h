/* The ANSI code page's name, for the libraries that ask which one the system uses. */
#ifndef KORVALIS_LOCALCHARSET_H
#define KORVALIS_LOCALCHARSET_H
#ifdef __cplusplus
extern "C" {
#endif
const char* locale_charset(void);
#ifdef __cplusplus
}
#endif
#endif
