"""The package koravin: its extension is built by CMake from the repository (this folder's
parent), with the interpreter that runs this script, and laid into the package."""

import os
import pathlib
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        target = pathlib.Path(self.get_ext_fullpath(ext.name)).resolve()
        subprocess.run(["cmake", "-S", str(ROOT), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
                        "-DKORAVIN_BUILD_DIALOG=OFF", "-DKORAVIN_BUILD_CLI=OFF",
                        "-DKORAVIN_BUILD_TESTS=OFF", "-DKORAVIN_BUILD_BENCH=OFF",
                        f"-DPython_EXECUTABLE={sys.executable}"], check=True)
        jobs = str(os.cpu_count() or 1)
        subprocess.run(["cmake", "--build", str(build), "--target", "_koravin", "-j", jobs],
                       check=True)
        built = next((build / "python" / "koravin").glob("_koravin*"))
        target.parent.mkdir(parents=True, exist_ok=True)
        self.copy_file(str(built), str(target))


setup(
    name="koravin",
    version="1.0.0.1",
    description="Coordinates between Slovenia's ETRS89 realizations and the ITRS realizations",
    license="see the repository's LICENSE; SLO-VRP2016/Koper (c) GURS, CC BY 4.0",
    packages=["koravin"],
    package_data={"koravin": ["__init__.pyi", "py.typed"]},
    ext_modules=[Extension("koravin._koravin", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    install_requires=["numpy"],
    python_requires=">=3.9",
    zip_safe=False,
)
