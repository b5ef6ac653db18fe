/* A C program of a library user, built as C11 against the installed koravin_c.h and the
 * shared library alone: the C ABI must give what koravin-cli writes for the same points.
 *
 *   c_abi_test VERSION INPUT.xyz CLI_DIR RUN_DIR
 *
 * CLI_DIR holds koravin-cli's outputs of INPUT.xyz (--date 2021-07-01): tocke_ITRF2014.xyz
 * (D96-17 to ITRF2014) and tocke_D96-17_TM_SVS2010.xyz (ITRF2014 to D96-17, D96/TM with
 * SVS2010 heights); RUN_DIR is an empty folder for koravin_run_file. Prints each failed
 * check and exits with 1 when there was one. */
#include <koravin/koravin_c.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define MAX_POINTS 64

static int failures = 0;

static void check(int passed, const char *what) {
  if (!passed) {
    fprintf(stderr, "FAILED: %s (last error: '%s')\n", what, koravin_last_error());
    ++failures;
  }
}

/* The points of an XYZ file: three numbers a line. */
static size_t read_points(const char *path, double *x, double *y, double *z) {
  FILE *file = fopen(path, "rb");
  size_t n = 0;
  if (file == NULL) {
    fprintf(stderr, "cannot open %s\n", path);
    exit(2);
  }
  while (n < MAX_POINTS && fscanf(file, "%lf %lf %lf", &x[n], &y[n], &z[n]) == 3) ++n;
  fclose(file);
  return n;
}

static char *read_all(const char *path, long *size) {
  FILE *file = fopen(path, "rb");
  char *bytes;
  if (file == NULL) return NULL;
  fseek(file, 0, SEEK_END);
  *size = ftell(file);
  fseek(file, 0, SEEK_SET);
  bytes = malloc((size_t)*size + 1);
  if (bytes == NULL || fread(bytes, 1, (size_t)*size, file) != (size_t)*size) {
    fclose(file);
    free(bytes);
    return NULL;
  }
  fclose(file);
  return bytes;
}

/* Each value within `tolerance` of the command line's output (which writes 16 significant
 * digits, or 4 decimals in D96/TM). */
static void compare_with_file(const char *path, size_t n, const double *x, const double *y,
                              const double *z, double tolerance, const char *what) {
  double ex[MAX_POINTS], ey[MAX_POINTS], ez[MAX_POINTS];
  size_t i;
  const size_t m = read_points(path, ex, ey, ez);
  check(m == n, what);
  for (i = 0; i < n && i < m; ++i) {
    if (fabs(x[i] - ex[i]) > tolerance || fabs(y[i] - ey[i]) > tolerance ||
        fabs(z[i] - ez[i]) > tolerance) {
      fprintf(stderr, "%s, point %u: %.9f %.9f %.9f, the command line %.9f %.9f %.9f\n", what,
              (unsigned)i, x[i], y[i], z[i], ex[i], ey[i], ez[i]);
      ++failures;
    }
  }
}

static int stop_at_once(void *context) {
  ++*(int *)context;
  return 1;
}

int main(int argc, char **argv) {
  double x[MAX_POINTS], y[MAX_POINTS], z[MAX_POINTS];
  double x0[MAX_POINTS], y0[MAX_POINTS], z0[MAX_POINTS];
  unsigned char results[MAX_POINTS];
  double epochs[MAX_POINTS];
  char path[4096], expected_path[4096];
  size_t n, i;
  double epoch;
  koravin_transformer *t;
  if (argc != 5) {
    fprintf(stderr, "usage: c_abi_test VERSION INPUT.xyz CLI_DIR RUN_DIR\n");
    return 2;
  }
  check(strcmp(koravin_version(), argv[1]) == 0, "koravin_version");
  n = read_points(argv[2], x0, y0, z0);
  check(n > 0, "the input has points");

  /* The command line's epoch of 2021-07-01 12:00:00; a day that does not exist. */
  epoch = koravin_epoch_of(2021, 7, 1, 12, 0, 0);
  check(fabs(epoch - (2021.0 + 181.5 / 365.0)) < 1e-12, "koravin_epoch_of(2021-07-01 12:00)");
  check(koravin_last_error()[0] == '\0', "no error text after a success");
  check(isnan(koravin_epoch_of(2021, 2, 30, 12, 0, 0)), "koravin_epoch_of(2021-02-30) is NAN");
  check(strstr(koravin_last_error(), "no such UTC time") != NULL, "the text of a bad date");

  /* D96-17 to ITRF2014, X, Y, Z: the command line's numbers. */
  t = koravin_create("D96-17", "itrf2014", epoch, NULL, NULL);
  check(t != NULL, "koravin_create(D96-17, itrf2014)");
  memcpy(x, x0, n * sizeof *x);
  memcpy(y, y0, n * sizeof *y);
  memcpy(z, z0, n * sizeof *z);
  memset(results, 0xff, sizeof results);
  check(koravin_transform(t, n, x, y, z, NULL, NULL, NULL, NULL, results) == n,
        "every point transformed to ITRF2014");
  for (i = 0; i < n; ++i) check(results[i] == KORAVIN_TRANSFORMED, "results[i] of a point inside");
  snprintf(expected_path, sizeof expected_path, "%s/tocke_ITRF2014.xyz", argv[3]);
  compare_with_file(expected_path, n, x, y, z, 1e-8, "D96-17 -> ITRF2014");
  check(strncmp(koravin_proj_pipeline(t), "+proj=pipeline +step", 20) == 0,
        "koravin_proj_pipeline");

  /* Per-point epochs: the same epoch gives the same numbers; one outside the calendar
   * leaves its point as it was; velocities must come all three. */
  for (i = 0; i < n; ++i) epochs[i] = epoch;
  epochs[0] = 1000.0;
  memcpy(x, x0, n * sizeof *x);
  memcpy(y, y0, n * sizeof *y);
  memcpy(z, z0, n * sizeof *z);
  check(koravin_transform(t, n, x, y, z, NULL, NULL, NULL, epochs, results) == n - 1,
        "per-point epochs: all but the first transformed");
  check(results[0] == KORAVIN_EPOCH_OUTSIDE && x[0] == x0[0], "an epoch outside the calendar");
  check(koravin_transform(t, n, x, y, z, x, NULL, NULL, NULL, NULL) == 0 &&
            strstr(koravin_last_error(), "vx, vy, vz") != NULL,
        "one velocity array only is refused");
  koravin_destroy(t);

  /* Without an epoch every call needs per-point epochs. */
  t = koravin_create("D96-17", "ITRF2014", NAN, NULL, NULL);
  check(t != NULL, "koravin_create without an epoch");
  check(koravin_transform(t, n, x, y, z, NULL, NULL, NULL, NULL, NULL) == 0 &&
            strstr(koravin_last_error(), "no epoch") != NULL,
        "no epoch at all is refused");
  koravin_destroy(t);

  /* ITRF2014 to D96-17 in D96/TM with SVS2010 heights; a point far away has no value. */
  t = koravin_create("ITRF2014", "D96-17", epoch, "tm", "svs2010");
  check(t != NULL, "koravin_create(ITRF2014, D96-17, tm, svs2010)");
  memcpy(x, x0, n * sizeof *x);
  memcpy(y, y0, n * sizeof *y);
  memcpy(z, z0, n * sizeof *z);
  check(koravin_transform(t, n, x, y, z, NULL, NULL, NULL, NULL, results) == n,
        "every point transformed to D96/TM");
  snprintf(expected_path, sizeof expected_path, "%s/tocke_D96-17_TM_SVS2010.xyz", argv[3]);
  compare_with_file(expected_path, n, x, y, z, 0.00005 + 1e-9, "ITRF2014 -> D96-17/TM/SVS2010");
  x[0] = 6378137.0;
  y[0] = 0.0;
  z[0] = 0.0;
  check(koravin_transform(t, 1, x, y, z, NULL, NULL, NULL, NULL, results) == 0 &&
            results[0] == KORAVIN_POSITION_OUTSIDE && x[0] == 6378137.0,
        "a point outside the domain keeps its values");
  koravin_destroy(t);

  /* Arguments that cannot be used: NULL and a text saying why. */
  check(koravin_create("ITRF2014", "ITRF2020", 2020.0, NULL, NULL) == NULL &&
            strstr(koravin_last_error(), "one frame must be D96-17 or D17") != NULL,
        "two ITRS realizations are refused");
  check(koravin_create("D96-17", "ETRF2000", 2020.0, NULL, NULL) == NULL &&
            strstr(koravin_last_error(), "unknown frame 'ETRF2000'") != NULL,
        "an unknown frame is refused");
  check(koravin_create("D17", "ITRF2014", 2020.0, "tm", NULL) == NULL, "D96/TM with D17");
  check(koravin_create("D96-17", "ITRF2014", 2020.0, "utm", NULL) == NULL &&
            strstr(koravin_last_error(), "unknown coordinate form 'utm'") != NULL,
        "an unknown form is refused");
  check(koravin_create(NULL, "ITRF2014", 2020.0, NULL, NULL) == NULL, "a NULL frame");
  check(koravin_transform(NULL, 1, x, y, z, NULL, NULL, NULL, NULL, NULL) == 0 &&
            koravin_last_error()[0] != '\0',
        "a NULL transformer");
  koravin_destroy(NULL);

  /* ETRS89 on both sides: D96-17 X, Y, Z to D96/TM and back gives the points again. */
  t = koravin_create_conversion("D96-17", "D96-17", NULL, NULL, "tm", "svs2010");
  check(t != NULL, "koravin_create_conversion(X, Y, Z -> D96/TM, SVS2010)");
  memcpy(x, x0, n * sizeof *x);
  memcpy(y, y0, n * sizeof *y);
  memcpy(z, z0, n * sizeof *z);
  check(koravin_transform(t, n, x, y, z, NULL, NULL, NULL, NULL, NULL) == n, "the conversion");
  koravin_destroy(t);
  t = koravin_create_conversion("D96-17", "D96-17", "tm", "svs2010", NULL, NULL);
  check(koravin_transform(t, n, x, y, z, NULL, NULL, NULL, NULL, NULL) == n, "and back");
  for (i = 0; i < n; ++i) {
    check(fabs(x[i] - x0[i]) < 1e-6 && fabs(y[i] - y0[i]) < 1e-6 && fabs(z[i] - z0[i]) < 1e-6,
          "the conversion there and back");
  }
  koravin_destroy(t);

  /* The command line's run of the file: the same output, byte for byte. */
  {
    koravin_file_options options;
    koravin_file_run *run;
    long size = 0, expected_size = 0;
    char *bytes, *expected;
    const char *caption = NULL;
    int kind = -1, asked = 0;
    memset(&options, 0, sizeof options);
    options.date = "2021-07-01";
    options.output_folder = argv[4];
    run = koravin_run_file(argv[2], &options);
    check(run != NULL && koravin_run_status(run) == KORAVIN_RUN_COMPLETED,
          "koravin_run_file completes");
    check(koravin_run_points(run) == n && koravin_run_outside(run) == 0 &&
              koravin_run_bad_lines(run) == 0 && koravin_run_omitted(run) == 0,
          "the run's counts");
    check(koravin_run_output_count(run) == 2 && koravin_run_output(run, 2) == NULL,
          "the run's output and report");
    check(koravin_run_message_count(run) == 1 &&
              strstr(koravin_run_message(run, 0, &caption, &kind), "TOCKE_ITRF2014.XYZ") != NULL &&
              strcmp(caption, "Obvestilo") == 0 && kind == KORAVIN_MESSAGE_NOTICE,
          "the run's notice");
    snprintf(path, sizeof path, "%s", koravin_run_output(run, 0));
    bytes = read_all(path, &size);
    snprintf(expected_path, sizeof expected_path, "%s/tocke_ITRF2014.xyz", argv[3]);
    expected = read_all(expected_path, &expected_size);
    check(bytes != NULL && expected != NULL && size == expected_size &&
              memcmp(bytes, expected, (size_t)size) == 0,
          "the run's output is the command line's");
    free(bytes);
    free(expected);
    koravin_run_destroy(run);

    /* A date that does not exist: refused with the run's own message. */
    options.date = "2021-02-30";
    run = koravin_run_file(argv[2], &options);
    check(run != NULL && koravin_run_status(run) == KORAVIN_RUN_REFUSED &&
              koravin_run_message_count(run) >= 1 &&
              strstr(koravin_run_message(run, 0, NULL, &kind), "dneva") != NULL &&
              kind == KORAVIN_MESSAGE_ERROR,
          "a run on 2021-02-30 is refused");
    koravin_run_destroy(run);
    options.date = "1.7.2021";
    check(koravin_run_file(argv[2], &options) == NULL &&
              strstr(koravin_last_error(), "YYYY-MM-DD") != NULL,
          "a date in another notation");

    /* Stopped at once: interrupted, the stop asked with its context. */
    options.date = "2021-07-01";
    options.stop = stop_at_once;
    options.stop_context = &asked;
    run = koravin_run_file(argv[2], &options);
    check(run != NULL && koravin_run_status(run) == KORAVIN_RUN_INTERRUPTED && asked > 0,
          "a run stopped by its stop request");
    koravin_run_destroy(run);
  }

  if (failures == 0) printf("c_abi_test: every check passed\n");
  return failures == 0 ? 0 : 1;
}
