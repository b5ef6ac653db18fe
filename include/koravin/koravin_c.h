/* KORAVIN as a C library: the C++ API of <koravin/koravin.h> for every language that can
 * call C (C, ctypes, cffi, Fortran, C#, ...). Plain C11; it compiles as C++ too.
 *
 *   #include <koravin/koravin_c.h>
 *
 *   koravin_transformer *t = koravin_create("ITRF2020", "D96-17", 2024.5, NULL, NULL);
 *   if (t == NULL) { fprintf(stderr, "%s\n", koravin_last_error()); return 1; }
 *   double x[] = {4300000.0}, y[] = {1100000.0}, z[] = {4600000.0};
 *   size_t done = koravin_transform(t, 1, x, y, z, NULL, NULL, NULL, NULL, NULL);
 *   koravin_destroy(t);
 *
 * Link with the shared library: `pkg-config --cflags --libs koravin` (libkoravin.so.1), or
 * koravin.dll on Windows. No C++ exception leaves a function of this header: a function that
 * cannot do its work returns NULL, NAN or 0 and koravin_last_error() says why (in English).
 * The transformations are those of the command line, bit for bit.
 */
#ifndef KORAVIN_KORAVIN_C_H
#define KORAVIN_KORAVIN_C_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#  if defined(KORAVIN_C_BUILDING)
#    define KORAVIN_C_API __declspec(dllexport)
#  else
#    define KORAVIN_C_API __declspec(dllimport)
#  endif
#elif defined(__GNUC__)
#  define KORAVIN_C_API __attribute__((visibility("default")))
#else
#  define KORAVIN_C_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* What became of one point (koravin_transform's `results`), as koravin::PointResult. */
enum {
  KORAVIN_TRANSFORMED = 0,
  KORAVIN_POSITION_OUTSIDE = 1, /* outside the domain, or where the ETRS89 form has no value */
  KORAVIN_VELOCITY_OUTSIDE = 2, /* a velocity component beyond 1 m/yr */
  KORAVIN_BOTH_OUTSIDE = 3,
  KORAVIN_EPOCH_OUTSIDE = 4     /* its own epoch is no epoch of determination */
};

/* The version of the library, "1.0.0.1". */
KORAVIN_C_API const char *koravin_version(void);

/* The text of the last error of this thread's last call into the library; "" when that
 * call succeeded. Valid until the thread's next call. */
KORAVIN_C_API const char *koravin_last_error(void);

/* The decimal-year epoch of a UTC time as the command line computes it from --date and
 * --time; NAN (and an error text) for a time that does not exist. */
KORAVIN_C_API double koravin_epoch_of(int year, int month, int day, int hour, int minute,
                                      int second);

/* ---- Arrays of points ---- */

typedef struct koravin_transformer koravin_transformer;

/* A transformation from `source` to `target` (frame names as the command line takes them:
 * "D96-17", "D17", "ITRF2000", "ITRF2005", "ITRF2008", "ITRF2014", "ITRF2020", any letter
 * case). `epoch` is the epoch of determination, a decimal year; NAN: none, and then every
 * koravin_transform must give per-point epochs. `etrs_coordinates` ("xyz", "geographic" or
 * "tm") and `etrs_height` ("ellipsoidal" or "svs2010") give the form of the ETRS89 side;
 * NULL: "xyz" and "ellipsoidal". With D17 and D96-17 (ETRS89 on both sides, X, Y, Z) the
 * epoch must be NAN. NULL on error. */
KORAVIN_C_API koravin_transformer *koravin_create(const char *source, const char *target,
                                                  double epoch, const char *etrs_coordinates,
                                                  const char *etrs_height);

/* ETRS89 on both sides (D17 <-> D96-17, or one realization from one form to another; no
 * time takes part): each side's form named by itself, NULL for "xyz" and "ellipsoidal".
 * NULL on error. */
KORAVIN_C_API koravin_transformer *koravin_create_conversion(
    const char *source, const char *target, const char *from_coordinates,
    const char *from_height, const char *to_coordinates, const char *to_height);

/* Transforms n points in place: x, y, z in the source's form (see koravin_create), into the
 * target's; vx, vy, vz (m/yr) all three or NULL (then the points are at rest in ETRF2000);
 * `epochs` NULL or each point's own epoch; `results` NULL or n codes (KORAVIN_TRANSFORMED,
 * ...). A point not transformed keeps its values. Returns the count transformed; on an
 * error (some velocities NULL, a number that is not finite, no epoch at all) 0 with an
 * error text, and nothing is written. Safe to call from many threads at once; a call of
 * more than 100,000 points is itself shared between the machine's threads (the same
 * results as on one), a smaller one starts no thread. */
KORAVIN_C_API size_t koravin_transform(const koravin_transformer *t, size_t n, double *x,
                                       double *y, double *z, double *vx, double *vy,
                                       double *vz, const double *epochs,
                                       unsigned char *results);

/* The transformation as one PROJ pipeline (cct, cs2cs, ogr2ogr -ct, QGIS) for points at
 * rest in ETRF2000; the epoch is each coordinate's fourth component. Valid as long as `t`.
 * NULL on error. */
KORAVIN_C_API const char *koravin_proj_pipeline(const koravin_transformer *t);

KORAVIN_C_API void koravin_destroy(koravin_transformer *t);

/* ---- Files: the command line's run ---- */

/* Asked once per line and while a run waits: non-zero ends the run as interrupted. */
typedef int (*koravin_stop_request)(void *context);

/* The choices of a file run; zero (or NULL) for every field not set:
 * koravin_file_options options = {0}; options.source = "ITRF2014"; ... */
typedef struct koravin_file_options {
  const char *source;           /* NULL: "D96-17" */
  const char *target;           /* NULL: "ITRF2014" */
  const char *date;             /* "YYYY-MM-DD" UTC; NULL: today */
  const char *time;             /* "HH:MM[:SS]" UTC; NULL: 12:00:00 */
  int velocities_from_file;     /* non-zero: the file's velocities; 0: zero in ETRF2000 */
  const char *etrs_coordinates; /* as koravin_create */
  const char *etrs_height;
  const char *from_coordinates; /* each side's form (ETRS89 on both sides) */
  const char *from_height;
  const char *to_coordinates;
  const char *to_height;
  const char *output_folder;    /* an existing folder; NULL: beside the input */
  koravin_stop_request stop;    /* NULL: never stopped */
  void *stop_context;
} koravin_file_options;

enum {
  KORAVIN_RUN_COMPLETED = 0,  /* output and report in place */
  KORAVIN_RUN_REFUSED = 1,    /* settings, a missing or unsuitable input: nothing written */
  KORAVIN_RUN_FAILED = 2,     /* stopped after writing began: earlier outputs as they were */
  KORAVIN_RUN_INTERRUPTED = 3 /* `stop` said so: nothing put in place */
};

enum { KORAVIN_MESSAGE_ERROR = 0, KORAVIN_MESSAGE_WARNING = 1, KORAVIN_MESSAGE_NOTICE = 2 };

typedef struct koravin_file_run koravin_file_run;

/* Runs the file at `path` (UTF-8) exactly as koravin-cli does with the same choices: the
 * same checks, outputs, report and messages. NULL (with an error text) only for options it
 * cannot use; a run that is refused or fails says so in its status and messages. */
KORAVIN_C_API koravin_file_run *koravin_run_file(const char *path,
                                                 const koravin_file_options *options);

KORAVIN_C_API int koravin_run_status(const koravin_file_run *run);
/* Points read; points outside the domain (copied as read); points left out of the output
 * (no value in its form); lines with an unsuitable number of elements. */
KORAVIN_C_API uint64_t koravin_run_points(const koravin_file_run *run);
KORAVIN_C_API uint64_t koravin_run_outside(const koravin_file_run *run);
KORAVIN_C_API uint64_t koravin_run_omitted(const koravin_file_run *run);
KORAVIN_C_API uint64_t koravin_run_bad_lines(const koravin_file_run *run);
/* The paths put in place (output, VEL output, report), UTF-8; NULL beyond the last. */
KORAVIN_C_API size_t koravin_run_output_count(const koravin_file_run *run);
KORAVIN_C_API const char *koravin_run_output(const koravin_file_run *run, size_t i);
/* The run's messages in order, Slovenian, UTF-8: the text, its caption ("Napaka",
 * "Opozorilo", "Obvestilo") and kind through the pointers that are not NULL. */
KORAVIN_C_API size_t koravin_run_message_count(const koravin_file_run *run);
KORAVIN_C_API const char *koravin_run_message(const koravin_file_run *run, size_t i,
                                              const char **caption, int *kind);
KORAVIN_C_API void koravin_run_destroy(koravin_file_run *run);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* KORAVIN_KORAVIN_C_H */
