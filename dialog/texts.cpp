/*
 * Supplies the wording of the message boxes and the file-type list of the open-file dialog.
 * Message-box texts are returned as references to Windows-1250 strings, while the filter is a
 * plain ASCII literal, which has the same bytes in UTF-8. The short texts go through KORAVIN_TEXT;
 * the long format help is joined from a table of lines and converted on its first use. The one
 * input is the kind of the last accepted file, which picks among ready-made filter strings.
 */
#include "dialog/texts.h"

#include <array>

#include "platform/text_encoding.h"

namespace koravin::dialog {

// The leading blank belongs to the caption, here and in the next three; code that prints a caption
// as plain text has to skip it, as the default stop in engine/MTRX.cpp does.
const std::string& InformationCaption() { return KORAVIN_TEXT(" Obvestilo"); }
// engine/MTRX.cpp holds its own copy of this caption for its fatal stops, so a change here does
// not reach those.
const std::string& ErrorCaption() { return KORAVIN_TEXT(" Napaka"); }
const std::string& FormatsHelpCaption() { return KORAVIN_TEXT(" Podprti formati datotek"); }
const std::string& ExplanationCaption() { return KORAVIN_TEXT(" Pojasnilo"); }

const std::string& FormatsHelpText() {
  // The lambda runs once, on the first call; later calls return the same string, so the reference
  // stays valid until the statics are destroyed at exit.
  static const std::string text = [] {
    // One entry per line of the box; the lines are joined by single line feeds, with
    // none after the last.
    static constexpr std::array<const char*, 30> kLines = {
        "CRD-datoteke (koordinate v formatu Bernese)",
        "Glavi datoteke sledi seznam koordinat, kjer vsaka točka zaseda eno vrstico in je podana z zaporedno številko, štirimestnim in devetmestnim imenom/oznako, X-, Y- in Z-koordinato (v tem vrstnem redu) ter morebitno zastavico (flag). Glava datoteke (napovedne vrstice) in seznam koordinat točk sta formatirana (s predpisanim številom mest za vsak podatek/atribut).",
        "",
        "CSV-datoteke (MS DOS, ločeno z vejico ali s podpičjem)",
        "Vsaka točka zaseda eno vrstico in je podana z imenom ali oznako/številko, X-, Y- in Z-koordinato (v tem vrstnem redu) ter morebitnimi drugimi atributi. Ločilo med atributi točk je vejica ali podpičje, pri koordinatah pa decimalna pika, pogojno decimalna vejica. Glava datoteke (napovedna vrstica) ni obvezna. Primer csv-datoteke:",
        "     Oznaka točke,X,Y,Z,Lokacija točke",
        "     GRAZ,4194424.113,1162702.460,4647245.200,Gradec",
        "     GSR1,4292609.797,1113638.982,4569215.417,Ljubljana",
        "     . . .",
        "",
        "TXT-datoteke (MS DOS, ločeno s tabulatorji ali presledki)",
        "Vsaka točka zaseda eno vrstico in je podana z oznako/številko (strnjeni zapis - brez presledkov), X-, Y- in Z-koordinato (v tem vrstnem redu) ter morebitnimi drugimi atributi. Ločilo med atributi točk so tabulatorji ali presledki, pri koordinatah pa decimalna pika ali decimalna vejica. Unicode txt-datoteke niso podprte. Primer txt-datoteke:",
        "     GRAZ 4194424.113 1162702.460 4647245.200 \"Gradec\"",
        "     GSR1 4292609.797 1113638.982 4569215.417 \"Ljubljana\"",
        "     . . .",
        "",
        "XYZ-datoteke",
        "Vsaka točka zaseda eno vrstico in je podana z X-, Y- in Z-koordinato (v tem vrstnem redu). Ločilo med koordinatami točk so tabulatorji ali presledki (oz. podpičje v asc-datotekah), pri koordinatah pa decimalna pika ali decimalna vejica. Primer xyz-datoteke:",
        "     4194424.113 1162702.460 4647245.200",
        "     4292609.797 1113638.982 4569215.417",
        "     . . .",
        "",
        // Windows-1250 has no Greek letters: fi and lambda, as in the headers and reports.
        "Oblike koordinat ETRS89 (csv-, txt- in xyz-datoteke)",
        "Koordinate ETRS89 so lahko tudi geografske (širina fi in dolžina lambda v decimalnih stopinjah) ali ravninske D96/TM (e, n), z elipsoidno višino h (GRS80) ali normalno višino H (SVS2010). Stojijo na mestu X, Y in Z, za morebitnim imenom ali oznako: fi, lambda, h oziroma e, n, H (v tem vrstnem redu), nato morebitni vektorji hitrosti (geocentrični) in drugi atributi. Pri koordinatah je decimalna pika ali decimalna vejica; izhodna datoteka ima ločilo vhodne, fi in lambda z 10 decimalkami, e, n, h in H s 4 decimalkami. Koordinate D96/TM in normalne višine SVS2010 so določene le v realizaciji D96-17. Primer txt-datoteke (e, n, H):",
        "     GSR1 464687.0260 101022.8094 305.9357 \"Ljubljana\"",
        "     KOPE 400809.2667 46105.0781 15.4405 \"Koper\"",
        "     . . .",
        "",
        "SINEX-datoteke (SINEX 2.0x, npr. rešitve EPN, IGS in Bernese ADDNEQ2)",
        "Koordinate (STAX, STAY, STAZ) in hitrosti (VELX, VELY, VELZ) postaj v bloku SOLUTION/ESTIMATE se transformirajo kot točke, njihova kovariančna matrika (SOLUTION/MATRIX_ESTIMATE: COVA, CORR ali INFO) pa z linearnim delom transformacije (C' = J C J^T). Epoha koordinat iz ITRS je REF_EPOCH vsake rešitve. Vsi drugi bloki in parametri se prepišejo nespremenjeni. Stisnjene datoteke (gzip, compress) je treba najprej razpakirati.",
    };
    std::string utf8;
    // The size of kLines must match its entries: with one entry fewer, the last element would be a
    // null pointer, which += must not be given; one entry more does not compile.
    for (std::size_t i = 0; i < kLines.size(); ++i) {
      // The line feed goes before each entry but the first, so 30 entries get 29 of them. An empty
      // entry adds only its own line feed and so shows as a blank line between two sections.
      if (i > 0) utf8 += '\n';
      utf8 += kLines[i];
    }
    // Converted once, after joining: the literals are UTF-8, where a letter such as č takes two
    // bytes, against one in Windows-1250. A new line may use only characters that Windows-1250
    // has.
    return Utf8ToWindows1250(utf8);
  }();
  return text;
}

const std::string& ExplanationText() {
  // The compiler joins the pieces without a separator, so each piece but the last must keep its
  // closing blank.
  return KORAVIN_TEXT(
      "Program KORAVIN omogoča časovno odvisne transformacije koordinat med aktualno "
      "slovensko realizacijo ETRS89 (D17, ki je potrjena s strani EUREF, oziroma D96-17, ki "
      "je v praksi uveljavljena pragmatična rešitev) in izbrano realizacijo ITRS (ITRF2000, "
      "ITRF2005, ITRF2008, ITRF2014 ali ITRF2020).");
}

const std::string& ApplicationTitle() { return KORAVIN_TEXT("KORAVIN"); }

const std::string& SocketsFailedText() {
  return KORAVIN_TEXT("Windows sockets initialization failed.");
}

// The dialog preselects the first entry, so the user starts with the type used last. Each string
// lists all five types, so a new type or pattern must be added to every one of them. The literals
// last for the whole program; the caller frees nothing.
const char* FileFilterFor(InputKind lastInputKind) {
  // The kind of the last accepted file first, then CRD, then the rest as CSV, TXT, XYZ,
  // SINEX.
  switch (lastInputKind) {
    case InputKind::Sinex:
      // An entry is a description, a bar and its patterns, with semicolons between patterns, as in
      // "*.xyz;*.asc"; the double bar ends the list.
      return "SINEX-datoteke (*.snx)|*.snx|CRD-datoteke (*.crd)|*.crd|CSV-datoteke (*.csv)|"
             "*.csv|TXT-datoteke (*.txt,*.prn)|*.txt;*.prn|XYZ-datoteke (*.xyz,*.asc)|"
             "*.xyz;*.asc||";
    case InputKind::Csv:
      // For Csv the order is CSV, CRD, TXT, XYZ, SINEX: the entry moves to the front and the
      // others keep their order.
      return "CSV-datoteke (*.csv)|*.csv|CRD-datoteke (*.crd)|*.crd|TXT-datoteke (*.txt,*.prn)|"
             "*.txt;*.prn|XYZ-datoteke (*.xyz,*.asc)|*.xyz;*.asc|SINEX-datoteke (*.snx)|*.snx||";
    case InputKind::Txt:
      return "TXT-datoteke (*.txt,*.prn)|*.txt;*.prn|CRD-datoteke (*.crd)|*.crd|CSV-datoteke "
             "(*.csv)|*.csv|XYZ-datoteke (*.xyz,*.asc)|*.xyz;*.asc|SINEX-datoteke (*.snx)|*.snx||";
    case InputKind::Xyz:
      return "XYZ-datoteke (*.xyz,*.asc)|*.xyz;*.asc|CRD-datoteke (*.crd)|*.crd|CSV-datoteke "
             "(*.csv)|*.csv|TXT-datoteke (*.txt,*.prn)|*.txt;*.prn|SINEX-datoteke (*.snx)|*.snx||";
    // CRD is already first in the basic order, so it needs no case of its own; any value without a
    // case gets this list too.
    default:
      return "CRD-datoteke (*.crd)|*.crd|CSV-datoteke (*.csv)|*.csv|TXT-datoteke (*.txt,*.prn)|"
             "*.txt;*.prn|XYZ-datoteke (*.xyz,*.asc)|*.xyz;*.asc|SINEX-datoteke (*.snx)|*.snx||";
  }
}

}  // namespace koravin::dialog
