// Time of determination on the Gregorian calendar, which starts on 15 October 1582.
#include "calendar/determination_time.h"

#include <cstdint>
#include <limits>

namespace koravin {
namespace {

// Checks a run's settings and time of determination, converts that time to a day of year and a
// decimal year, and reads integers from text. The validation stops at the first thing it refuses
// and returns a Slovenian message for it, or nullopt when nothing is refused. ETRS89 conversions
// branch off at the start to checks of their own that never look at the time. The epoch
// computation does no range check and returns no error, so it gives a meaningful result only for a
// time that the validation accepts. Both sides share the same leap-year and month-length rules, so
// a day accepted here is counted the same way there.
constexpr std::int32_t kFirstGregorianYear = 1582;

// Days of the months of a common year, January first.
constexpr std::int32_t kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The month must lie in 1 to 12, because month - 1 indexes the table unchecked. Validation tests
// the month before calling, and ComputeEpoch bounds its loop. February bypasses the table: 29 days
// in 2000, 28 in 1900.
std::int32_t DaysInMonth(std::int32_t year, std::int32_t month) {
  if (month == 2) return 28 + (IsLeapYear(year) ? 1 : 0);
  return kDaysInMonth[month - 1];
}

// The messages are views of string literals, which live as long as the program, so the functions
// below can return them without copying. Trailing spaces and line breaks are part of the text.
constexpr std::string_view kNoEtrs = "Izberi realizacijo ETRS89!   ";
constexpr std::string_view kNoItrs = "Izberi realizacijo ITRS!   ";
constexpr std::string_view kNoDirection = "Izberi smer transformacije!   ";
constexpr std::string_view kBadYear =
    "Neustrezen izbor leta določitve koordinat, to je lahko med 1582 in 9999.   \n"
    "Popravi leto določitve koordinat!";
constexpr std::string_view kBadMonth1582 =
    "Neustrezen izbor meseca določitve koordinat; ta je v letu 1582 lahko med 10 in 12.   \n"
    "Popravi mesec določitve koordinat!";
constexpr std::string_view kBadDayOctober1582 =
    "Neustrezen izbor meseca določitve koordinat; ta je v oktobru leta 1582 lahko med 15 in 31.   \n"
    "Popravi dan določitve koordinat!";
constexpr std::string_view kBadMonth =
    "Neustrezen izbor meseca določitve koordinat; ta je lahko med 1 in 12.   \n"
    "Popravi mesec določitve koordinat!";
constexpr std::string_view kBadDay31 =
    "Neustrezen izbor dneva določitve koordinat; ta je lahko med 1 in 31.   \n"
    "Popravi dan določitve koordinat!";
constexpr std::string_view kBadDay30 =
    "Neustrezen izbor dneva določitve koordinat; ta je lahko med 1 in 30.   \n"
    "Popravi dan določitve koordinat!";
constexpr std::string_view kBadDay29 =
    "Neustrezen izbor dneva določitve koordinat; ta je lahko med 1 in 29.   \n"
    "Popravi dan določitve koordinat!";
constexpr std::string_view kBadDay28 =
    "Neustrezen izbor dneva določitve koordinat; ta je lahko med 1 in 28.   \n"
    "Popravi dan določitve koordinat!";
constexpr std::string_view kBadHour =
    "Neustrezen izbor ure določitve koordinat; ta je lahko med 0 in 23.   \n"
    "Popravi uro določitve koordinat!";
constexpr std::string_view kBadMinute =
    "Neustrezen izbor minute določitve koordinat; ta je lahko med 0 in 59.   \n"
    "Popravi minuto določitve koordinat!";
constexpr std::string_view kBadSecond =
    "Neustrezen izbor sekunde določitve koordinat; ta je lahko med 0 in 59.   \n"
    "Popravi sekundo določitve koordinat!";
constexpr std::string_view kNoFile = "Izberi datoteko za transformacijo!   ";
constexpr std::string_view kVelocitiesWithXyz =
    "Uporaba danih vektorjev hitrosti pri transformaciji XYZ-datoteke ni predvidena.   \n"
    "Izberi drug format vhodne datoteke ali drugačen tip vektorjev hitrosti!   ";

constexpr std::string_view kFormWithD17 =
    "Koordinate D96/TM in normalne višine SVS2010 so določene le v realizaciji D96-17.   \n"
    "Izberi realizacijo D96-17 ali drugo obliko koordinat oziroma višin ETRS89!   ";
constexpr std::string_view kFormWithSinex =
    "SINEX-datoteka vsebuje le geocentrične koordinate X, Y, Z.   \n"
    "Izberi geocentrične koordinate ETRS89 ali drug format vhodne datoteke!   ";

constexpr std::string_view kFormWithCrd =
    "Bernese CRD-datoteka vsebuje le geocentrične koordinate X, Y, Z.   \n"
    "Izberi geocentrične koordinate ETRS89 ali drug format vhodne datoteke!   ";

constexpr std::string_view kConversionWithSinex =
    "Pretvorba med realizacijami in oblikami koordinat ETRS89 za SINEX-datoteke ni "
    "predvidena.   \n"
    "Izberi drug format vhodne datoteke!   ";
constexpr std::string_view kConversionWithCrd =
    "Pretvorba med realizacijami in oblikami koordinat ETRS89 za Bernese CRD-datoteke ni "
    "predvidena.   \n"
    "Izberi drug format vhodne datoteke!   ";

// The refusal of an ETRS89 form that `etrs` does not have: D96/TM and SVS2010 heights belong
// to D96-17.
std::optional<std::string_view> FormRefusal(EtrsForm form, EtrsRealization etrs) {
  // With geocentric coordinates the height setting is not looked at, so a leftover SVS2010 choice
  // refuses nothing.
  if (form.IsGeocentric()) return std::nullopt;
  // Either one is enough: SVS2010 heights outside D96-17 are refused even when the coordinates are
  // not TM.
  const bool national =
      form.coordinates == EtrsCoordinates::Tm || form.height == EtrsHeight::Svs2010;
  if (national && etrs != EtrsRealization::D96_17) return kFormWithD17;
  return std::nullopt;
}

// A conversion on the ETRS89 side: no ITRS and no time of determination take part.
std::optional<std::string_view> ValidateConversion(const RunSettings& settings) {
  if (settings.etrsRealization == EtrsRealization::None ||
      settings.targetEtrsRealization == EtrsRealization::None) {
    return kNoEtrs;
  }
  if (settings.inputKind == InputKind::None) return kNoFile;
  if (settings.velocitySource == VelocitySource::FromFile && settings.inputKind == InputKind::Xyz)
    return kVelocitiesWithXyz;
  // Each form is tested against the realization of its own side, the source first, so when both
  // are unsuitable the source decides the refusal.
  if (const auto refusal = FormRefusal(settings.etrsForm, settings.etrsRealization)) return refusal;
  if (const auto refusal = FormRefusal(settings.targetEtrsForm, settings.targetEtrsRealization)) {
    return refusal;
  }
  // The file kind comes after the forms, so a CRD or SINEX input with an unsuitable form gets the
  // form's message first.
  if (settings.inputKind == InputKind::Crd) return kConversionWithCrd;
  if (settings.inputKind == InputKind::Sinex) return kConversionWithSinex;
  return std::nullopt;
}

// Takes a month length from DaysInMonth, so the default case stands for 28.
std::string_view DayMessage(std::int32_t daysInMonth) {
  switch (daysInMonth) {
    case 31: return kBadDay31;
    case 30: return kBadDay30;
    case 29: return kBadDay29;
    default: return kBadDay28;
  }
}

}  // namespace

bool IsLeapYear(std::int32_t year) {
  // Century years differ here: 1500 is a leap year by this rule, while 1700 falls to the next line
  // and is not.
  if (year < kFirstGregorianYear) return year % 4 == 0;  // Julian rule
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

std::optional<std::string_view> ValidateRunSettings(const RunSettings& settings,
                                                    const DeterminationTime& time) {
  // Returns before any time field is read, so a conversion passes whatever the time holds.
  if (settings.IsEtrsConversion()) return ValidateConversion(settings);
  if (settings.etrsRealization == EtrsRealization::None) return kNoEtrs;
  if (settings.itrsRealization == ItrsRealization::None) return kNoItrs;
  if (settings.direction == Direction::None) return kNoDirection;
  if (time.year < kFirstGregorianYear) return kBadYear;
  const bool reformYear = time.year == kFirstGregorianYear;
  if (reformYear && (time.month < 10 || time.month > 12)) return kBadMonth1582;
  // Tested apart from the other months because this one has a lower bound of 15 instead of 1.
  if (reformYear && time.month == 10 && (time.day < 15 || time.day > 31)) return kBadDayOctober1582;
  if (!reformYear && (time.month < 1 || time.month > 12)) return kBadMonth;
  // October 1582 already had its day tested above. For all other months the month is known to be
  // in range here, which DaysInMonth needs. November 1582 takes this path and allows 1 to 30.
  if (!(reformYear && time.month == 10)) {
    const std::int32_t days = DaysInMonth(time.year, time.month);
    if (time.day < 1 || time.day > days) return DayMessage(days);
  }
  if (time.hour < 0 || time.hour > 23) return kBadHour;
  if (time.minute < 0 || time.minute > 59) return kBadMinute;
  // A leap second written as 60 is refused.
  if (time.second < 0 || time.second > 59) return kBadSecond;
  if (settings.inputKind == InputKind::None) return kNoFile;
  if (settings.velocitySource == VelocitySource::FromFile && settings.inputKind == InputKind::Xyz)
    return kVelocitiesWithXyz;
  // The forms of ETRS89 coordinates other than X, Y, Z (their heights count only there).
  const EtrsForm form = settings.etrsForm;
  if (const auto refusal = FormRefusal(form, settings.etrsRealization)) return refusal;
  if (!form.IsGeocentric() && settings.inputKind == InputKind::Crd) return kFormWithCrd;
  if (!form.IsGeocentric() && settings.inputKind == InputKind::Sinex) return kFormWithSinex;
  return std::nullopt;
}

// The reform's ten missing days of October 1582 are not subtracted: 15 October 1582 is
// day 288, as in a common year.
void ComputeEpoch(DeterminationTime& time) {
  // Starts from the day and adds the full months before it: 1 March 2024 gives 1 + 31 + 29 = 61.
  // The bound of 12 in the loop keeps the table index valid even for a larger month.
  std::int32_t dayOfYear = time.day;
  for (std::int32_t month = 1; month < time.month && month <= 12; ++month)
    dayOfYear += DaysInMonth(time.year, month);
  time.dayOfYear = dayOfYear;

  // Decimal year: every day is 1/365 or 1/366 of its own year. The operations are kept
  // in this order so that the epoch is reproducible to the last bit.
  const int leap = IsLeapYear(time.year) ? 1 : 0;
  // Builds up from seconds to a fraction of the year. For 2 July 2023 at 12:00:00 the hours give
  // 12 / 24 = 0.5, day 183 adds 182, and 182.5 / 365 = 0.5, so the epoch is 2023.5.
  double a = static_cast<double>(time.second) / 60.0;
  a = a + time.minute;
  a = a / 60.0;
  a = a + time.hour;
  a = a / 24.0;
  // Counts completed days, so 1 January at 00:00:00 gives exactly the whole year.
  a = a + (time.dayOfYear - 1);
  a = a / (365 + leap);
  time.epoch = a + time.year;
}

// Reads leading white space, one optional sign and then digits, and stops at the first other
// character: "12abc" gives 12. Text without digits in that place, such as "", "abc" or "+-5",
// gives 0, which a caller cannot tell from a real zero.
std::int32_t TextToInteger(std::string_view text) {
  std::size_t i = 0;
  // White space of the C locale, whatever locale the process runs in.
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Accumulated in 64 bits and held at one past the 32-bit maximum, so that any number
  // of digits saturates instead of overflowing.
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // The value is at most 2147483648 before this step, so ten times it plus a digit stays far
    // inside 64 bits.
    value = value * 10 + (text[i] - '0');
    if (value > kMax + 1) value = kMax + 1;  // saturated; more digits change nothing
  }
  // One past the maximum is exactly the magnitude of the minimum, so "-2147483648" is kept
  // exactly. "-9999999999" ends at that same minimum, and "9999999999" at 2147483647.
  if (negative) return static_cast<std::int32_t>(-value < kMin ? kMin : -value);
  return static_cast<std::int32_t>(value > kMax ? kMax : value);
}

}  // namespace koravin
