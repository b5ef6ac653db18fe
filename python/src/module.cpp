// koravin._koravin: the public C++ API for the Python package koravin (python/koravin),
// which turns Python's values (sequences, dtypes, dates) into the float64 arrays used here.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "koravin/koravin.h"

namespace py = pybind11;

namespace {

using Array = py::array_t<double, py::array::c_style>;

// Python's signal handlers (Ctrl-C's KeyboardInterrupt) while the library works without the
// GIL: asked by the library between blocks of work, at most every 20 ms it takes the GIL
// back for a moment and runs them. An exception they raise stops the work and is kept, to
// be raised once the work has returned.
class SignalCheck {
 public:
  bool operator()() {
    if (error_) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < std::chrono::milliseconds(20)) return false;
    last_ = now;
    py::gil_scoped_acquire gil;
    if (PyErr_CheckSignals() == 0) return false;
    error_.emplace();  // takes the exception from Python's error indicator
    return true;
  }
  koravin::StopRequest Request() {
    return [this] { return (*this)(); };
  }
  // With the GIL held: raises the exception of a handler, if one stopped the work.
  void RaiseIfStopped() {
    if (error_) throw *error_;
  }

 private:
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
  std::optional<py::error_already_set> error_;
};

koravin::CoordinateForm CoordinateFormByName(const std::string& name) {
  if (name == "xyz") return koravin::CoordinateForm::Xyz;
  if (name == "geographic") return koravin::CoordinateForm::Geographic;
  if (name == "tm") return koravin::CoordinateForm::Tm;
  throw koravin::Error("etrs_coordinates takes 'xyz', 'geographic' or 'tm', not '" + name + "'");
}

koravin::HeightForm HeightFormByName(const std::string& name) {
  if (name == "ellipsoidal") return koravin::HeightForm::Ellipsoidal;
  if (name == "svs2010") return koravin::HeightForm::Svs2010;
  throw koravin::Error("etrs_height takes 'ellipsoidal' or 'svs2010', not '" + name + "'");
}

// A float64 C-contiguous one-dimensional array as a span (a writable one for an output);
// none for None.
std::span<double> Span(const std::optional<Array>& array) {
  if (!array) return {};
  if (array->ndim() != 1 || !array->writeable()) {
    throw koravin::Error("internal: output arrays must be one-dimensional and writable");
  }
  return {const_cast<Array&>(*array).mutable_data(), static_cast<std::size_t>(array->size())};
}
std::span<const double> ConstSpan(const std::optional<Array>& array) {
  if (!array) return {};
  if (array->ndim() != 1) throw koravin::Error("internal: arrays must be one-dimensional");
  return {array->data(), static_cast<std::size_t>(array->size())};
}

// A side's form from its two texts, each None when not given.
koravin::SideForm SideFormByNames(const std::optional<std::string>& coordinates,
                                  const std::optional<std::string>& height) {
  koravin::SideForm side;
  if (coordinates) side.coordinates = CoordinateFormByName(*coordinates);
  if (height) side.height = HeightFormByName(*height);
  return side;
}

using Text = std::optional<std::string>;

koravin::Transformer MakeTransformer(const std::string& source, const std::string& target,
                                     std::optional<double> epoch, const Text& coordinates,
                                     const Text& height, const Text& fromCoordinates,
                                     const Text& fromHeight, const Text& toCoordinates,
                                     const Text& toHeight) {
  koravin::TransformerOptions options;
  options.source = koravin::FrameFromName(source);
  options.target = koravin::FrameFromName(target);
  options.epoch = epoch;
  options.etrsCoordinates = CoordinateFormByName(coordinates.value_or("xyz"));
  options.etrsHeight = HeightFormByName(height.value_or("ellipsoidal"));
  options.from = SideFormByNames(fromCoordinates, fromHeight);
  options.to = SideFormByNames(toCoordinates, toHeight);
  return koravin::Transformer(options);
}

// Transforms x, y, z (and vx, vy, vz, all three or None) into the arrays of `out` (as many,
// which may be the same arrays) with the GIL released; epochs None or one per point.
// Returns the count transformed and each point's result code (0: transformed). A signal
// handler's exception (KeyboardInterrupt) ends it between blocks of points and is raised.
py::tuple TransformArrays(const koravin::Transformer& transformer, Array x, Array y, Array z,
                          std::optional<Array> vx, std::optional<Array> vy,
                          std::optional<Array> vz, std::optional<Array> epochs,
                          std::vector<Array> out) {
  const koravin::ConstPoints in{ConstSpan(x),  ConstSpan(y),  ConstSpan(z),
                                ConstSpan(vx), ConstSpan(vy), ConstSpan(vz)};
  if (out.size() != (vx ? 6U : 3U)) throw koravin::Error("internal: wrong count of outputs");
  out.resize(6);
  std::vector<std::optional<Array>> given(out.begin(), out.end());
  if (!vx) given[3] = given[4] = given[5] = std::nullopt;
  const koravin::Points to{Span(given[0]), Span(given[1]), Span(given[2]),
                           Span(given[3]), Span(given[4]), Span(given[5])};
  const std::span<const double> perPoint = ConstSpan(epochs);
  py::array_t<std::uint8_t> results(static_cast<py::ssize_t>(in.x.size()));
  const std::span<koravin::PointResult> codes(
      reinterpret_cast<koravin::PointResult*>(results.mutable_data()), in.x.size());
  std::size_t transformed = 0;
  SignalCheck signals;
  {
    py::gil_scoped_release release;
    transformed = transformer.Transform(in, to, perPoint, codes, signals.Request());
  }
  signals.RaiseIfStopped();
  return py::make_tuple(transformed, results);
}

// Jacobian (covariances None) or TransformCovariance (covariances an (n, s, s) array) of
// x, y, z (and vx, vy, vz) with the GIL released: the count transformed, each point's result
// code and the (n, s, s) matrices, s 3 or 6.
py::tuple MatrixArrays(const koravin::Transformer& transformer, Array x, Array y, Array z,
                       std::optional<Array> vx, std::optional<Array> vy,
                       std::optional<Array> vz, std::optional<Array> epochs,
                       std::optional<Array> covariances) {
  const koravin::ConstPoints in{ConstSpan(x),  ConstSpan(y),  ConstSpan(z),
                                ConstSpan(vx), ConstSpan(vy), ConstSpan(vz)};
  const std::size_t n = in.x.size();
  const py::ssize_t size = vx ? 6 : 3;
  Array matrices({static_cast<py::ssize_t>(n), size, size});
  const std::span<double> out(matrices.mutable_data(), n * size * size);
  std::span<const double> given;
  if (covariances) given = {covariances->data(), static_cast<std::size_t>(covariances->size())};
  py::array_t<std::uint8_t> results(static_cast<py::ssize_t>(n));
  const std::span<koravin::PointResult> codes(
      reinterpret_cast<koravin::PointResult*>(results.mutable_data()), n);
  const std::span<const double> perPoint = ConstSpan(epochs);
  std::size_t transformed = 0;
  SignalCheck signals;
  {
    py::gil_scoped_release release;
    transformed = covariances ? transformer.TransformCovariance(in, given, out, perPoint, codes,
                                                                signals.Request())
                              : transformer.Jacobian(in, out, perPoint, codes, signals.Request());
  }
  signals.RaiseIfStopped();
  return py::make_tuple(transformed, results, matrices);
}

// The run of `path` (bytes, as os.fsencode gives them) into `outputFolder` (bytes; empty:
// beside the input); the paths of its outputs as bytes. A signal handler's exception
// (KeyboardInterrupt) ends the run as interrupted, nothing put in place, and is raised.
py::dict RunFile(const py::bytes& path, const std::string& source, const std::string& target,
                 std::optional<std::tuple<int, int, int, int, int, int>> time,
                 bool velocitiesFromFile, const Text& coordinates, const Text& height,
                 const Text& fromCoordinates, const Text& fromHeight, const Text& toCoordinates,
                 const Text& toHeight, const py::bytes& outputFolder) {
  koravin::FileRunOptions options;
  options.source = koravin::FrameFromName(source);
  options.target = koravin::FrameFromName(target);
  if (time) {
    const auto [year, month, day, hour, minute, second] = *time;
    options.time = koravin::UtcTime{year, month, day, hour, minute, second};
  }
  options.velocitiesFromFile = velocitiesFromFile;
  options.etrsCoordinates = CoordinateFormByName(coordinates.value_or("xyz"));
  options.etrsHeight = HeightFormByName(height.value_or("ellipsoidal"));
  options.from = SideFormByNames(fromCoordinates, fromHeight);
  options.to = SideFormByNames(toCoordinates, toHeight);
  options.outputFolder = outputFolder;
  const std::string input = path;
  SignalCheck signals;
  options.stop = signals.Request();
  koravin::FileRunResult result;
  {
    py::gil_scoped_release release;
    result = koravin::RunFile(input, options);
  }
  signals.RaiseIfStopped();
  py::dict out;
  constexpr const char* kStatus[] = {"completed", "refused", "failed", "interrupted"};
  constexpr const char* kKind[] = {"error", "warning", "notice"};
  out["status"] = kStatus[static_cast<int>(result.status)];
  py::list outputs;
  for (const std::string& output : result.outputs) outputs.append(py::bytes(output));
  out["outputs"] = outputs;
  out["points"] = result.points;
  out["outside"] = result.outside;
  out["omitted"] = result.omitted;
  out["bad_lines"] = result.badLines;
  py::list messages;
  for (const koravin::RunMessage& message : result.messages) {
    messages.append(py::make_tuple(kKind[static_cast<int>(message.kind)], message.caption,
                                   message.text));
  }
  out["messages"] = messages;
  return out;
}

}  // namespace

PYBIND11_MODULE(_koravin, m) {
  m.doc() = "The C++ core of the package koravin; use koravin, not this module.";
  m.attr("version") = KORAVIN_VERSION;
  py::register_exception<koravin::Error>(m, "Error", PyExc_ValueError);

  py::class_<koravin::Transformer>(m, "Transformer")
      .def(py::init(&MakeTransformer), py::arg("source"), py::arg("target"), py::arg("epoch"),
           py::arg("etrs_coordinates"), py::arg("etrs_height"), py::arg("from_coordinates"),
           py::arg("from_height"), py::arg("to_coordinates"), py::arg("to_height"))
      .def("transform_arrays", &TransformArrays, py::arg("x"), py::arg("y"), py::arg("z"),
           py::arg("vx").none(true), py::arg("vy").none(true), py::arg("vz").none(true),
           py::arg("epochs").none(true), py::arg("out"))
      .def("matrix_arrays", &MatrixArrays, py::arg("x"), py::arg("y"), py::arg("z"),
           py::arg("vx").none(true), py::arg("vy").none(true), py::arg("vz").none(true),
           py::arg("epochs").none(true), py::arg("covariances").none(true))
      .def("proj_pipeline", &koravin::Transformer::ProjPipeline);
  m.def("frame_name", [](const std::string& name) {
    return std::string(koravin::FrameName(koravin::FrameFromName(name)));
  });
  m.def("epoch_of", [](int year, int month, int day, int hour, int minute, int second) {
    return koravin::EpochOf({year, month, day, hour, minute, second});
  });
  m.def("check_epoch", &koravin::CheckEpoch, py::arg("epoch"));
  m.def("run_file", &RunFile, py::arg("path"), py::arg("source"), py::arg("target"),
        py::arg("time").none(true), py::arg("velocities_from_file"),
        py::arg("etrs_coordinates"), py::arg("etrs_height"), py::arg("from_coordinates"),
        py::arg("from_height"), py::arg("to_coordinates"), py::arg("to_height"),
        py::arg("output_dir"));
}
