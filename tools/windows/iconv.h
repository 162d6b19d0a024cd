/* The iconv interface over Windows' own code page conversions, for the libraries built for Windows
 * that convert text with iconv (the .xls reader). mingw-w64 ships no iconv; this covers what they
 * ask of it: single- and multi-byte code pages, UTF-8 and UTF-16. */
#ifndef KORVALIS_ICONV_H
#define KORVALIS_ICONV_H
#include <stddef.h>
#ifdef __cplusplus
extern "C" {
#endif
typedef void* iconv_t;
iconv_t iconv_open(const char* vers, const char* depuis);
size_t iconv(iconv_t cd, char** entree, size_t* reste_entree, char** sortie, size_t* reste_sortie);
int iconv_close(iconv_t cd);
#ifdef __cplusplus
}
#endif
#endif
