// Number text of the delimited file kinds: a tolerant reader, the 16-significant-digit
// writer with a decimal point or comma, and the decimal-mark pre-pass.
//
// Reading and writing use std::from_chars / std::to_chars: correctly rounded like strtod
// and a fixed-point stream, independent of the process locale, and free of allocation.
#include "files/number_text.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "files/line_reader.h"
#include "files/text_line.h"

namespace koravin {
namespace {

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The replacement of the tolerant reader: ',' reads as '.', the characters of a decimal
// number stay, every other byte becomes a blank.
constexpr std::array<char, 256> MakeReplacementTable() {
  std::array<char, 256> table{};
  for (int c = 0; c < 256; ++c) {
    const char ch = static_cast<char>(c);
    if ((ch >= '0' && ch <= '9') || ch == '.' || ch == '+' || ch == '-' || ch == 'e' || ch == 'E')
      table[c] = ch;
    else if (ch == ',')
      table[c] = '.';
    else
      table[c] = ' ';
  }
  return table;
}
constexpr std::array<char, 256> kReplacement = MakeReplacementTable();

// Decimal conversion of the longest valid prefix of [first, last), which starts at the
// optional sign (white space already skipped): sign, digits with an optional '.', an
// optional exponent. No digits give 0, and so do the words "inf" and "nan". A result beyond the range of a double is
// +-infinity, one below the smallest subnormal is +-0, as strtod gives.
double ConvertDecimal(const char* first, const char* last) {
  bool negative = false;
  if (first != last && (*first == '+' || *first == '-')) {
    negative = *first == '-';
    ++first;
  }
  // A number begins with a digit or the decimal point. from_chars would also take a second
  // sign and the words "inf", "infinity" and "nan" in any case; none of them is a
  // coordinate, and a value that is not finite must never reach the transformation.
  if (first == last || !(IsDigit(*first) || *first == '.')) return 0.0;
  double value = 0.0;
  const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
  if (error == std::errc::invalid_argument) return 0.0;
  if (error == std::errc::result_out_of_range) {
    // Far outside the range either way, so the decimal exponent of the first significant
    // digit tells overflow from underflow.
    std::int64_t exponent10 = 0;
    const char* p = first;
    std::int64_t integerDigits = 0;
    bool significant = false;
    while (p != end && IsDigit(*p)) {
      if (*p != '0') significant = true;
      if (significant) ++integerDigits;
      ++p;
    }
    if (integerDigits > 0) {
      exponent10 = integerDigits - 1;
      while (p != end && *p != 'e' && *p != 'E') ++p;
    } else {
      if (p != end && *p == '.') ++p;
      std::int64_t zeros = 0;
      while (p != end && *p == '0') { ++zeros; ++p; }
      exponent10 = -(zeros + 1);
      while (p != end && *p != 'e' && *p != 'E') ++p;
    }
    if (p != end) {  // the exponent part, saturated far beyond any double
      ++p;
      bool negativeExponent = false;
      if (*p == '+' || *p == '-') { negativeExponent = *p == '-'; ++p; }
      std::int64_t e = 0;
      while (p != end && IsDigit(*p)) {
        if (e < 1'000'000'000) e = e * 10 + (*p - '0');
        ++p;
      }
      exponent10 += negativeExponent ? -e : e;
    }
    value = exponent10 > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return negative ? -value : value;
}

constexpr std::size_t kStackText = 128;

// What a word without a single digit reads as: no number (a quiet NaN), never 0, so that
// its point lies outside the domain and is written back as the word.
constexpr double kNoNumber = std::numeric_limits<double>::quiet_NaN();

// Whether a digit stands in the text before its end or a zero byte.
bool HasDigit(std::string_view text) {
  for (const char c : text) {
    if (c == '\0') return false;
    if (IsDigit(c)) return true;
  }
  return false;
}

}  // namespace

namespace {

// Powers of ten that a double holds exactly, 10^0 .. 10^22.
constexpr std::array<double, 23> kExactPowersOfTen = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The common number of coordinate files: an optional sign, at most 19 digits with an
// optional decimal mark, no exponent. Its digits form an integer w <= 2^53 and its
// decimals are f <= 22, so w and 10^f are doubles exactly and the one division w / 10^f
// is correctly rounded: the value from_chars gives (Clinger's fast path). `Tolerant`
// reads as ParseNumber (the replacements applied on the fly, the text ending at a zero
// byte), otherwise as PlainDecimal (white space skipped, only '.' a mark). False when the
// number is not of this kind; `value` is then to be found the general way.
template <bool Tolerant>
bool ParseCommonNumber(std::string_view text, double& value) {
  const char* p = text.data();
  const char* const end = p + text.size();
  if constexpr (Tolerant) {
    while (p != end && kReplacement[static_cast<unsigned char>(*p)] == ' ') {
      if (*p == '\0') {
        value = kNoNumber;  // no digit before the text ends
        return true;
      }
      ++p;
    }
  } else {
    while (p != end && (*p == ' ' || (*p >= '\t' && *p <= '\r'))) ++p;
  }
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  // The digits before and after the mark, as one integer; more than 19 of them (leading
  // zeros included) may not fit and go the general way.
  std::uint64_t digits = 0;
  const char* const integerStart = p;
  while (p != end && IsDigit(*p)) digits = digits * 10 + static_cast<unsigned char>(*p++ - '0');
  std::size_t count = static_cast<std::size_t>(p - integerStart);
  std::size_t decimals = 0;
  if (p != end && (*p == '.' || (Tolerant && *p == ','))) {
    const char* const fractionStart = ++p;
    while (p != end && IsDigit(*p)) digits = digits * 10 + static_cast<unsigned char>(*p++ - '0');
    decimals = static_cast<std::size_t>(p - fractionStart);
    count += decimals;
  }
  if (count == 0) {
    if (!Tolerant) return false;  // "inf", "nan" and a second sign: the general way
    // No number at its start (a second sign, a letter): 0 where a digit follows somewhere,
    // no number at all where none does.
    value = HasDigit(std::string_view(p, static_cast<std::size_t>(end - p))) ? 0.0 : kNoNumber;
    return true;
  }
  if (p != end && (*p == 'e' || *p == 'E')) return false;  // an exponent: the general way
  if (count > 19 || digits > (std::uint64_t{1} << 53) || decimals > 22) return false;
  value = static_cast<double>(digits);
  if (decimals > 0) value /= kExactPowersOfTen[decimals];
  if (negative) value = -value;
  return true;
}

}  // namespace

double ParseNumber(std::string_view text) {
  double value = 0.0;
  if (ParseCommonNumber<true>(text, value)) return value;

  const void* zero = std::memchr(text.data(), '\0', text.size());
  if (zero != nullptr) text = text.substr(0, static_cast<const char*>(zero) - text.data());
  if (!HasDigit(text)) return kNoNumber;

  char stackCopy[kStackText];
  std::string heapCopy;
  char* copy = stackCopy;
  if (text.size() > kStackText) {
    heapCopy.resize(text.size());
    copy = heapCopy.data();
  }
  std::size_t start = text.size();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = kReplacement[static_cast<unsigned char>(text[i])];
    copy[i] = c;
    if (c != ' ' && start == text.size()) start = i;
  }
  return ConvertDecimal(copy + start, copy + text.size());
}

bool IsWholeNumber(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t from = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    return i - from;
  };
  const auto sign = [&] {
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  };
  sign();
  std::size_t mantissa = digits();
  if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    sign();
    if (digits() == 0) return false;
  }
  return i == text.size();
}

double PlainDecimal(std::string_view text) {
  double value = 0.0;
  if (ParseCommonNumber<false>(text, value)) return value;
  std::size_t start = 0;
  while (start < text.size() &&
         (text[start] == ' ' || (text[start] >= '\t' && text[start] <= '\r')))
    ++start;
  return ConvertDecimal(text.data() + start, text.data() + text.size());
}

namespace {

// A whole number held in a double, written exactly without decimals.
void AppendWhole(std::string& out, double whole) {
  char digits[400];  // the largest double has 309 digits
  const auto result = std::to_chars(digits, digits + sizeof digits, whole,
                                    std::chars_format::fixed, 0);
  out.append(digits, result.ptr);
}

constexpr std::array<std::uint64_t, 18> kIntegerPowersOfTen = [] {
  std::array<std::uint64_t, 18> powers{};
  std::uint64_t power = 1;
  for (auto& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

// "00" "01" ... "99": the two digits of each number below 100.
constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// floor(log10(magnitude)) for 1 <= magnitude < 1e15, decided exactly: every power of ten
// up to 10^22 is a double, so comparing with them involves no rounding. (std::log10 rounds
// differently on every platform just below a power of ten, and where it rounds up to the
// power a number would lose its sixteenth digit.)
int FloorLog10(double magnitude) {
  // 2^e <= magnitude < 2^(e+1), so floor(log10) is floor(e log10(2)) or one more
  // (1233 / 4096 is log10(2) closely enough for e below 1000).
  const int e = static_cast<int>((std::bit_cast<std::uint64_t>(magnitude) >> 52) & 0x7FF) - 1023;
  std::size_t k = static_cast<std::size_t>((e * 1233) >> 12);
  if (magnitude >= kExactPowersOfTen[k + 1]) ++k;
  return static_cast<int>(k);
}

}  // namespace

char* FixedChars(char* first, char* last, double value, int decimals) {
#if defined(__SIZEOF_INT128__)
  __extension__ typedef unsigned __int128 Wide;  // GCC and Clang on 64-bit targets
  constexpr int kMostDecimals = 17;  // 10^17 < 2^57, so m * 10^d < 2^110
  if (decimals < 0 || decimals > kMostDecimals) return nullptr;
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  const bool negative = (bits >> 63) != 0;
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t stored = bits & ((std::uint64_t{1} << 52) - 1);  // the significand's bits
  if (biased == 0x7FF) return nullptr;  // infinity or NaN
  // value = m * 2^-shift exactly.
  const std::uint64_t m = biased == 0 ? stored : stored | (std::uint64_t{1} << 52);
  const int shift = biased == 0 ? 1074 : 1075 - biased;
  if (shift <= 0) return nullptr;  // 2^52 and above: no fraction, and beyond this arithmetic
  const std::uint64_t power = kIntegerPowersOfTen[static_cast<std::size_t>(decimals)];
  // n = m * 10^d * 2^-shift, rounded half to even.
  std::uint64_t n = 0;
  if (shift <= 110) {
    const Wide scaled = static_cast<Wide>(m) * power;
    const Wide quotient = scaled >> shift;
    const Wide remainder = scaled - (quotient << shift);
    const Wide half = static_cast<Wide>(1) << (shift - 1);
    if (quotient >= ~std::uint64_t{0}) return nullptr;  // so that rounding up cannot wrap
    n = static_cast<std::uint64_t>(quotient);
    if (remainder > half || (remainder == half && (n & 1) != 0)) ++n;
  }  // else m * 10^d < 2^110 <= half of 2^shift: rounds to 0
  // Digits from the last one back, two at a time, into a buffer long enough for any
  // accepted value: a sign, 20 digits of n, a leading 0 and a decimal point.
  char text[24];
  char* p = text + sizeof text;
  std::uint64_t whole = n / power;
  std::uint64_t fraction = n - whole * power;
  int left = decimals;
  for (; left >= 2; left -= 2) {
    p -= 2;
    std::memcpy(p, &kDigitPairs[2 * (fraction % 100)], 2);
    fraction /= 100;
  }
  if (left == 1) *--p = static_cast<char>('0' + fraction);
  if (decimals > 0) *--p = '.';
  while (whole >= 100) {
    p -= 2;
    std::memcpy(p, &kDigitPairs[2 * (whole % 100)], 2);
    whole /= 100;
  }
  if (whole >= 10) {
    p -= 2;
    std::memcpy(p, &kDigitPairs[2 * whole], 2);
  } else {
    *--p = static_cast<char>('0' + whole);
  }
  if (negative) *--p = '-';
  const std::size_t length = static_cast<std::size_t>(text + sizeof text - p);
  if (static_cast<std::size_t>(last - first) < length) return nullptr;
  std::memcpy(first, p, length);
  return first + length;
#else
  (void)first;
  (void)last;
  (void)value;
  (void)decimals;
  return nullptr;
#endif
}

// d = 15 decimals below 1, else 15 - floor(log10 |v|) (decided exactly): 16 significant
// digits.
// Magnitudes of 1e15 or more (d <= 0) are written as whole numbers without a decimal
// mark, exactly as the double holds them; infinities and NaN as "inf", "-inf", "nan".
void WriteNumber(std::string& out, double value, DecimalMark mark) {
  const char markChar = mark == DecimalMark::Comma ? ',' : '.';
  if (value == 0.0) {
    out += '0';
    out += markChar;
    out.append(15, '0');
    return;
  }
  if (!std::isfinite(value)) {
    if (std::isnan(value)) out += "nan";
    else out += value < 0 ? "-inf" : "inf";
    return;
  }
  const double magnitude = std::fabs(value);
  const int decimals =
      magnitude < 1.0 ? 15 : (magnitude >= 1e15 ? 0 : 15 - FloorLog10(magnitude));
  if (decimals <= 0) {
    AppendWhole(out, value);
    return;
  }
  if (mark != DecimalMark::Comma) {
    char digits[64];
    char* end = FixedChars(digits, digits + sizeof digits, value, decimals);
    if (end == nullptr) {
      end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed,
                          decimals).ptr;
    }
    out.append(digits, end);
    return;
  }
  // The comma form: integer part truncated, fraction scaled to d digits and rounded half
  // up in double precision, with a carry into the integer part. The integer part stays a
  // double, so it is exact for every magnitude below 1e15.
  const double scale = kExactPowersOfTen[static_cast<std::size_t>(decimals)];
  double whole = std::trunc(magnitude);
  double fraction = std::floor(scale * (magnitude - whole) + 0.5);
  if (fraction >= scale) {
    whole += 1.0;
    fraction = 0.0;
  }
  if (value < 0) out += '-';
  char digits[24];
  auto result = std::to_chars(digits, digits + sizeof digits, static_cast<std::int64_t>(whole));
  out.append(digits, result.ptr);
  out += ',';
  result = std::to_chars(digits, digits + sizeof digits, static_cast<std::int64_t>(fraction));
  const std::size_t written = static_cast<std::size_t>(result.ptr - digits);
  out.append(static_cast<std::size_t>(decimals) - written, '0');
  out.append(digits, written);
}

void WriteNumberOrText(std::string& out, double value, DecimalMark mark,
                       std::string_view asRead) {
  if (!std::isfinite(value) && !asRead.empty()) {
    out.append(asRead);
    return;
  }
  WriteNumber(out, value, mark);
}

DecimalMark DetectDecimalMark(LineReader& input, const DecimalMarkWords& words,
                              const std::function<void()>& everyThousandLines) {
  DecimalMark mark = DecimalMark::Undecided;
  std::string prepared;
  std::string_view line;
  while (mark == DecimalMark::Undecided && input.ReadLine(line)) {
    if (words.semicolonsSeparate && line.find(';') != std::string_view::npos) {
      prepared.assign(line);
      for (char& c : prepared)
        if (c == ';') c = ' ';
      line = prepared;
    }
    if (WordCount(line) >= words.minWords) {
      for (const std::size_t n : {words.xWord, words.yWord}) {
        for (const char c : Word(line, n)) {
          if (c == '.') mark = DecimalMark::Point;
          else if (c == ',') mark = DecimalMark::Comma;
        }
      }
    }
    const std::uint64_t number = input.LineNumber();
    if (number != 0 && number % 1000 == 0 && everyThousandLines) everyThousandLines();
  }
  return mark == DecimalMark::Undecided ? DecimalMark::Point : mark;
}

}  // namespace koravin
