# Whether the kestrova Python module is built: KESTROVA_BUILD_PYTHON AUTO
# builds it when Debian's Python 3 headers and pybind11 are installed. It is
# built for /usr/bin/python3, Debian's own, even where another Python comes
# first on PATH, unless Python3_EXECUTABLE says otherwise. A built module
# means position-independent code for the libraries it links, without
# semantic interposition, so the programs' calls stay as direct as before.
set(KESTROVA_BUILD_PYTHON AUTO CACHE STRING "Build the kestrova Python module: AUTO (when pybind11 is installed), ON or OFF")
set(KESTROVA_PYTHON OFF)
if(NOT KESTROVA_BUILD_PYTHON STREQUAL "OFF")
    if(NOT DEFINED Python3_EXECUTABLE AND EXISTS /usr/bin/python3)
        set(Python3_EXECUTABLE /usr/bin/python3 CACHE FILEPATH "The Python the module is built for")
    endif()
    set(kestrova_required "")
    if(KESTROVA_BUILD_PYTHON STREQUAL "ON")
        set(kestrova_required REQUIRED)
    endif()
    find_package(Python3 ${kestrova_required} COMPONENTS Interpreter Development.Module)
    if(Python3_FOUND)
        find_package(pybind11 CONFIG ${kestrova_required})
    endif()
    if(Python3_FOUND AND pybind11_FOUND)
        set(KESTROVA_PYTHON ON)
    else()
        message(STATUS "The Python module is not built: pybind11-dev and python3-dev are needed")
    endif()
endif()
if(KESTROVA_PYTHON)
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        add_compile_options(-fno-semantic-interposition)
    endif()
endif()
