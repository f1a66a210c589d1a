# Writes the header that names the test studies' cache after what they are
# made from: the libraries that process them and the fixture's own sources.
# A changed detector gives another name, and the tests build the studies anew
# instead of reading an old detector's output.
#   cmake -DHEADER=... -DSTAMP=... -DINPUTS="a;b;..." -P fixtureKey.cmake
set(_hashes "")
foreach(_input IN LISTS INPUTS)
  file(SHA256 "${_input}" _hash)
  string(APPEND _hashes "${_hash}")
endforeach()
string(SHA256 _key "${_hashes}")
string(SUBSTRING "${_key}" 0 16 _key)
set(_text "#pragma once\n// Made by the build (cmake/fixtureKey.cmake): do not edit.\n#define HOLTER_FIXTURE_KEY \"studies-${_key}\"\n")
set(_old "")
if(EXISTS "${HEADER}")
  file(READ "${HEADER}" _old)
endif()
# Left alone when the key stays: the fixture is then not compiled again.
if(NOT _old STREQUAL _text)
  file(WRITE "${HEADER}" "${_text}")
endif()
file(TOUCH "${STAMP}")
