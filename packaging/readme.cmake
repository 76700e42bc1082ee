# The README as installed: the repository's, for a system where the programs
# are on the PATH. cmake -DIN=README.md -DOUT=FILE -P readme.cmake
#   - what stands between "<!-- source tree -->" and "<!-- end source tree -->"
#     (building, testing, the code's layout) is left out;
#   - the render tool built by run.sh (or in build/) is the installed
#     cubic3d-render, and the examples and documents are those of the
#     documentation's folder.
file(READ "${IN}" text)
string(REGEX REPLACE "<!-- source tree -->[^<]*(<[^!][^<]*)*<!-- end source tree -->\n?" ""
  text "${text}")
# (The blank lines round a part left out become one.)
string(REGEX REPLACE "\n\n\n+" "\n\n" text "${text}")
string(REPLACE "build-run/tools/cubic3d-render" "cubic3d-render" text "${text}")
string(REPLACE "build/tools/cubic3d-render" "cubic3d-render" text "${text}")
string(REPLACE "--pictures examples/" "--pictures /usr/share/doc/cubic3d/examples/" text "${text}")
string(REPLACE "--pictures docs/" "--pictures /usr/share/doc/cubic3d/docs/" text "${text}")
if(text MATCHES "<!-- (end )?source tree -->")
  message(FATAL_ERROR "${IN}: a \"source tree\" mark without its other half")
endif()
file(WRITE "${OUT}" "${text}")
