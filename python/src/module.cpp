// koravin._koravin: the public C++ API for the Python package koravin (python/koravin),
// which turns Python's values (sequences, dtypes, dates) into the float64 arrays used here.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "koravin/koravin.h"

namespace py = pybind11;

namespace {

using Array = py::array_t<double, py::array::c_style>;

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

// A writable float64 C-contiguous one-dimensional array as a span; none for None.
std::span<double> Span(const std::optional<Array>& array) {
  if (!array) return {};
  if (array->ndim() != 1 || !array->writeable()) {
    throw koravin::Error("internal: arrays must be one-dimensional and writable");
  }
  return {const_cast<Array&>(*array).mutable_data(), static_cast<std::size_t>(array->size())};
}

koravin::Transformer MakeTransformer(const std::string& source, const std::string& target,
                                     std::optional<double> epoch, const std::string& coordinates,
                                     const std::string& height) {
  koravin::TransformerOptions options;
  options.source = koravin::FrameFromName(source);
  options.target = koravin::FrameFromName(target);
  options.epoch = epoch;
  options.etrsCoordinates = CoordinateFormByName(coordinates);
  options.etrsHeight = HeightFormByName(height);
  return koravin::Transformer(options);
}

// Transforms the arrays in place (velocities all three or None, epochs None or one per
// point) with the GIL released; returns each point's result code (0: transformed).
py::array_t<std::uint8_t> TransformArrays(const koravin::Transformer& transformer, Array x,
                                          Array y, Array z, std::optional<Array> vx,
                                          std::optional<Array> vy, std::optional<Array> vz,
                                          std::optional<Array> epochs) {
  const koravin::Points points{Span(x), Span(y), Span(z), Span(vx), Span(vy), Span(vz)};
  const std::span<double> perPoint = Span(epochs);
  py::array_t<std::uint8_t> results(static_cast<py::ssize_t>(points.x.size()));
  const std::span<koravin::PointResult> codes(
      reinterpret_cast<koravin::PointResult*>(results.mutable_data()), points.x.size());
  {
    py::gil_scoped_release release;
    transformer.Transform(points, perPoint, codes);
  }
  return results;
}

py::dict RunFile(const std::string& path, const std::string& source, const std::string& target,
                 std::optional<std::tuple<int, int, int, int, int, int>> time,
                 bool velocitiesFromFile, const std::string& coordinates,
                 const std::string& height, const std::string& outputFolder) {
  koravin::FileRunOptions options;
  options.source = koravin::FrameFromName(source);
  options.target = koravin::FrameFromName(target);
  if (time) {
    const auto [year, month, day, hour, minute, second] = *time;
    options.time = koravin::UtcTime{year, month, day, hour, minute, second};
  }
  options.velocitiesFromFile = velocitiesFromFile;
  options.etrsCoordinates = CoordinateFormByName(coordinates);
  options.etrsHeight = HeightFormByName(height);
  options.outputFolder = outputFolder;
  koravin::FileRunResult result;
  {
    py::gil_scoped_release release;
    result = koravin::RunFile(path, options);
  }
  py::dict out;
  constexpr const char* kStatus[] = {"completed", "refused", "failed", "interrupted"};
  constexpr const char* kKind[] = {"error", "warning", "notice"};
  out["status"] = kStatus[static_cast<int>(result.status)];
  out["outputs"] = result.outputs;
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
  py::register_exception<koravin::Error>(m, "Error", PyExc_ValueError);

  py::class_<koravin::Transformer>(m, "Transformer")
      .def(py::init(&MakeTransformer), py::arg("source"), py::arg("target"), py::arg("epoch"),
           py::arg("etrs_coordinates"), py::arg("etrs_height"))
      .def("transform_arrays", &TransformArrays, py::arg("x"), py::arg("y"), py::arg("z"),
           py::arg("vx").none(true), py::arg("vy").none(true), py::arg("vz").none(true),
           py::arg("epochs").none(true));
  m.def("frame_name", [](const std::string& name) {
    return std::string(koravin::FrameName(koravin::FrameFromName(name)));
  });
  m.def("epoch_of", [](int year, int month, int day, int hour, int minute, int second) {
    return koravin::EpochOf({year, month, day, hour, minute, second});
  });
  m.def("run_file", &RunFile, py::arg("path"), py::arg("source"), py::arg("target"),
        py::arg("time").none(true), py::arg("velocities_from_file"),
        py::arg("etrs_coordinates"), py::arg("etrs_height"), py::arg("output_dir"));
}
