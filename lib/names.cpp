/*
 * Translates the public choices of frames, coordinate forms and times into the settings that a run
 * works with, and refuses combinations that make no sense. Frames pass through ChoiceOf, which
 * splits one frame code into an ETRS89 and an ITRS realization, one of them None.
 * SettingsOfOptions is the main path: it settles ETRS89 on both sides by itself and otherwise
 * takes the direction from SettingsOfFrames, then finds which side the ETRS89 form belongs to.
 * EtrsFormOf makes the final check of each form against its realization. Errors are thrown, so
 * settings that are returned have passed these checks.
 */
#include "lib/names.h"

#include <string>

#include "run/setting_names.h"

namespace koravin {

namespace {

FrameChoice ChoiceOf(Frame frame) {
  switch (frame) {
    case Frame::D96_17: return {EtrsRealization::D96_17, ItrsRealization::None};
    case Frame::D17: return {EtrsRealization::D17, ItrsRealization::None};
    case Frame::Itrf2000: return {EtrsRealization::None, ItrsRealization::Itrf2000};
    case Frame::Itrf2005: return {EtrsRealization::None, ItrsRealization::Itrf2005};
    case Frame::Itrf2008: return {EtrsRealization::None, ItrsRealization::Itrf2008};
    case Frame::Itrf2014: return {EtrsRealization::None, ItrsRealization::Itrf2014};
    case Frame::Itrf2020: return {EtrsRealization::None, ItrsRealization::Itrf2020};
  }
  // Reached only by a value outside the enumeration, such as an integer cast to Frame.
  throw Error("no such frame code: " + std::to_string(static_cast<int>(frame)));
}

}  // namespace

Frame FrameFromName(std::string_view name) {
  const std::optional<FrameChoice> choice = FrameByName(name);
  if (!choice) {
    throw Error("unknown frame '" + std::string(name) +
                "': D96-17, D17, ITRF2000, ITRF2005, ITRF2008, ITRF2014 or ITRF2020");
  }
  // The ETRS89 part is tested first; only when it names neither realization does the ITRS part
  // decide.
  if (choice->etrs == EtrsRealization::D96_17) return Frame::D96_17;
  if (choice->etrs == EtrsRealization::D17) return Frame::D17;
  switch (choice->itrs) {
    case ItrsRealization::Itrf2005: return Frame::Itrf2005;
    case ItrsRealization::Itrf2008: return Frame::Itrf2008;
    case ItrsRealization::Itrf2014: return Frame::Itrf2014;
    case ItrsRealization::Itrf2020: return Frame::Itrf2020;
    // ITRF2000 has no case of its own and is answered here, so a newly added realization needs its
    // own case or it would come back as ITRF2000.
    default: return Frame::Itrf2000;
  }
}

std::string_view FrameName(Frame frame) {
  const FrameChoice choice = ChoiceOf(frame);
  if (choice.etrs == EtrsRealization::D96_17) return "D96-17";
  if (choice.etrs == EtrsRealization::D17) return "D17";
  return ItrsName(choice.itrs);
}

RunSettings SettingsOfFrames(Frame source, Frame target) {
  RunSettings settings;
  // Needs one ETRS89 frame and one ITRF; two ITRFs end in this error. SettingsOfOptions therefore
  // handles ETRS89 on both sides before it calls this function.
  if (!SetFrames(settings, ChoiceOf(source), ChoiceOf(target))) {
    throw Error("from " + std::string(FrameName(source)) + " to " +
                std::string(FrameName(target)) +
                ": one frame must be D96-17 or D17 and the other an ITRF");
  }
  return settings;
}

EtrsForm EtrsFormOf(CoordinateForm coordinates, HeightForm height, EtrsRealization etrs) {
  EtrsForm form;
  switch (coordinates) {
    case CoordinateForm::Xyz: form.coordinates = EtrsCoordinates::Geocentric; break;
    case CoordinateForm::Geographic: form.coordinates = EtrsCoordinates::Geographic; break;
    case CoordinateForm::Tm: form.coordinates = EtrsCoordinates::Tm; break;
    // An enumeration can hold a number that none of its names has, so such codes are refused here
    // instead of leaving the form at its initial value.
    default: throw Error("no such coordinate form code");
  }
  switch (height) {
    case HeightForm::Ellipsoidal: form.height = EtrsHeight::Ellipsoidal; break;
    case HeightForm::Svs2010: form.height = EtrsHeight::Svs2010; break;
    default: throw Error("no such height code");
  }
  if (form.height == EtrsHeight::Svs2010 && form.IsGeocentric()) {
    throw Error("SVS2010 heights need geographic or tm coordinates, not xyz");
  }
  // Either property alone is enough to refuse: geographic coordinates with SVS2010 heights fail
  // for D17 although geographic coordinates by themselves are accepted.
  if (etrs != EtrsRealization::D96_17 &&
      (form.coordinates == EtrsCoordinates::Tm || form.height == EtrsHeight::Svs2010)) {
    throw Error("D96/TM coordinates and SVS2010 heights belong to D96-17, not D17");
  }
  return form;
}

RunSettings SettingsOfOptions(Frame source, Frame target, CoordinateForm etrsCoordinates,
                              HeightForm etrsHeight, const SideForm& from, const SideForm& to) {
  const FrameChoice sourceChoice = ChoiceOf(source);
  const FrameChoice targetChoice = ChoiceOf(target);
  // The defaults count as not given, so naming "xyz" and "ellipsoidal" outright has the same
  // effect as leaving them out.
  const bool etrsGiven =
      etrsCoordinates != CoordinateForm::Xyz || etrsHeight != HeightForm::Ellipsoidal;
  const auto formOf = [](const SideForm& side, EtrsRealization etrs) {
    return EtrsFormOf(side.coordinates.value_or(CoordinateForm::Xyz),
                      side.height.value_or(HeightForm::Ellipsoidal), etrs);
  };
  if (sourceChoice.IsEtrs() && targetChoice.IsEtrs()) {
    if (etrsGiven) {
      throw Error("the ETRS89 form names the ETRS89 side of a transformation with an ITRF; "
                  "with ETRS89 on both sides give each side's form (from, to)");
    }
    RunSettings settings;
    settings.direction = Direction::EtrsToEtrs;
    settings.etrsRealization = sourceChoice.etrs;
    settings.targetEtrsRealization = targetChoice.etrs;
    settings.etrsForm = formOf(from, sourceChoice.etrs);
    settings.targetEtrsForm = formOf(to, targetChoice.etrs);
    // Compared after the defaults are filled in: D17 to D17 with only the source named as "xyz" is
    // still the same form on both sides, while a geographic source with an unnamed target converts
    // to X, Y, Z.
    if (settings.etrsRealization == settings.targetEtrsRealization &&
        settings.etrsForm == settings.targetEtrsForm) {
      throw Error("from " + std::string(FrameName(source)) + " to " +
                  std::string(FrameName(target)) +
                  " in the same form: nothing to convert (give the target's form)");
    }
    return settings;
  }
  RunSettings settings = SettingsOfFrames(source, target);
  const bool forward = settings.direction == Direction::EtrsToItrs;
  // Which side is ETRS89 follows from the direction: for D96-17 to ITRF2014 it is `from`, for the
  // reverse it is `to`.
  const SideForm& etrsSide = forward ? from : to;
  const SideForm& itrsSide = forward ? to : from;
  // Naming the default on the ITRS side is harmless and accepted; only a different form is an
  // error.
  if ((itrsSide.coordinates && *itrsSide.coordinates != CoordinateForm::Xyz) ||
      (itrsSide.height && *itrsSide.height != HeightForm::Ellipsoidal)) {
    throw Error("the ITRS side (" + std::string(FrameName(forward ? target : source)) +
                ") has X, Y, Z only");
  }
  const std::string side = forward ? "from" : "to";
  // The two are refused even when they agree: "tm" given both ways is an error. An etrsCoordinates
  // of Xyz cannot conflict, since it counts as not given.
  if (etrsCoordinates != CoordinateForm::Xyz && etrsSide.coordinates) {
    throw Error("the ETRS89 coordinates and " + side +
                " coordinates both name the form of the ETRS89 side; give one");
  }
  if (etrsHeight != HeightForm::Ellipsoidal && etrsSide.height) {
    throw Error("the ETRS89 height and " + side +
                " height both name the height of the ETRS89 side; give one");
  }
  // Coordinates and height are resolved separately, so they may come from different places:
  // etrsCoordinates Tm with a side height of Svs2010 gives TM with SVS2010 heights, valid for
  // D96-17.
  settings.etrsForm = EtrsFormOf(etrsSide.coordinates.value_or(etrsCoordinates),
                                 etrsSide.height.value_or(etrsHeight), settings.etrsRealization);
  return settings;
}

// Copies the fields as they are and does not check that the time exists.
DeterminationTime DeterminationOf(const UtcTime& time) {
  DeterminationTime determination;
  determination.year = time.year;
  determination.month = time.month;
  determination.day = time.day;
  determination.hour = time.hour;
  determination.minute = time.minute;
  determination.second = time.second;
  return determination;
}

}  // namespace koravin
