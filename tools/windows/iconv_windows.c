/* iconv over MultiByteToWideChar / WideCharToMultiByte. A conversion goes through UTF-16 one whole
 * input at a time: the callers convert complete strings, never a stream cut inside a character, and
 * an input that does not convert whole fails with EILSEQ (or E2BIG when the output is too short),
 * leaving the pointers where they were, as iconv does for an input it cannot take. */
#include "iconv.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

enum { UTF16LE = -2 };

typedef struct {
  int depuis;
  int vers;
} Conversion;

/* "UTF-8", "CP1252", "MacRoman", "ASCII", "UTF-16LE" and the like, case and dashes aside. */
static int code_page(const char* nom) {
  char n[32];
  size_t j = 0;
  for (size_t i = 0; nom[i] && j + 1 < sizeof n; ++i) {
    if (nom[i] == '-' || nom[i] == '_') continue;
    n[j++] = (char)((nom[i] >= 'a' && nom[i] <= 'z') ? nom[i] - 32 : nom[i]);
  }
  n[j] = 0;
  if (!strcmp(n, "UTF8")) return CP_UTF8;
  if (!strcmp(n, "UTF16LE") || !strcmp(n, "UCS2LE")) return UTF16LE;
  if (!strcmp(n, "ASCII") || !strcmp(n, "USASCII")) return 20127;
  if (!strcmp(n, "MACROMAN") || !strcmp(n, "MACINTOSH")) return 10000;
  if (!strcmp(n, "CP1361") || !strcmp(n, "JOHAB")) return 1361;
  if (!strncmp(n, "CP", 2) && n[2]) {
    char* fin = NULL;
    long cp = strtol(n + 2, &fin, 10);
    if (*fin == 0 && cp > 0 && cp < 65536) return (int)cp;
  }
  return 0;
}

iconv_t iconv_open(const char* vers, const char* depuis) {
  Conversion c = {code_page(depuis), code_page(vers)};
  if (!c.depuis || !c.vers || (c.depuis != UTF16LE && !IsValidCodePage((UINT)c.depuis)) ||
      (c.vers != UTF16LE && !IsValidCodePage((UINT)c.vers))) {
    errno = EINVAL;
    return (iconv_t)-1;
  }
  Conversion* p = malloc(sizeof *p);
  if (!p) {
    errno = ENOMEM;
    return (iconv_t)-1;
  }
  *p = c;
  return p;
}

int iconv_close(iconv_t cd) {
  free(cd);
  return 0;
}

size_t iconv(iconv_t cd, char** entree, size_t* reste_entree, char** sortie, size_t* reste_sortie) {
  const Conversion* c = cd;
  if (!entree || !*entree || !*reste_entree) return 0; /* no shift state to reset */
  if (*reste_entree > 0x3fffffff) {
    errno = EINVAL;
    return (size_t)-1;
  }
  int n = (int)*reste_entree;
  wchar_t* large = NULL;
  int nb_large;
  if (c->depuis == UTF16LE) {
    if (n % 2) {
      errno = EINVAL;
      return (size_t)-1;
    }
    nb_large = n / 2;
    large = malloc((size_t)(nb_large ? nb_large : 1) * sizeof(wchar_t));
    if (!large) {
      errno = ENOMEM;
      return (size_t)-1;
    }
    memcpy(large, *entree, (size_t)n);
  } else {
    nb_large = MultiByteToWideChar((UINT)c->depuis, MB_ERR_INVALID_CHARS, *entree, n, NULL, 0);
    if (nb_large <= 0) {
      errno = EILSEQ;
      return (size_t)-1;
    }
    large = malloc((size_t)nb_large * sizeof(wchar_t));
    if (!large) {
      errno = ENOMEM;
      return (size_t)-1;
    }
    MultiByteToWideChar((UINT)c->depuis, 0, *entree, n, large, nb_large);
  }

  size_t ecrits;
  if (c->vers == UTF16LE) {
    ecrits = (size_t)nb_large * 2;
    if (ecrits > *reste_sortie) {
      free(large);
      errno = E2BIG;
      return (size_t)-1;
    }
    memcpy(*sortie, large, ecrits);
  } else {
    const DWORD options = c->vers == CP_UTF8 ? WC_ERR_INVALID_CHARS : 0;
    BOOL perdu = FALSE;
    BOOL* p_perdu = (c->vers == CP_UTF8 || c->vers == 20127 || c->vers >= 50000) ? NULL : &perdu;
    int besoin = WideCharToMultiByte((UINT)c->vers, options, large, nb_large, NULL, 0, NULL, p_perdu);
    if (besoin <= 0 || perdu) {
      free(large);
      errno = EILSEQ;
      return (size_t)-1;
    }
    if ((size_t)besoin > *reste_sortie) {
      free(large);
      errno = E2BIG;
      return (size_t)-1;
    }
    WideCharToMultiByte((UINT)c->vers, options, large, nb_large, *sortie, besoin, NULL, NULL);
    ecrits = (size_t)besoin;
  }
  free(large);
  *entree += *reste_entree;
  *reste_entree = 0;
  *sortie += ecrits;
  *reste_sortie -= ecrits;
  return 0;
}

#include <stdio.h>

#include "localcharset.h"

const char* locale_charset(void) {
  static char nom[16];
  snprintf(nom, sizeof nom, "CP%u", GetACP());
  return nom;
}
