# Layered include roots.
#
# Every library of the source tree is included by its folder name
# ("mcu/Cpu.h", "views/WinDebug.h"). Instead of one include directory that
# holds every folder, each library gets a directory of its own in the build
# tree with a single entry: a symbolic link named like its folder. A library
# sees the folders of the libraries it links (their include roots travel with
# the link) and its own, nothing else, so an include of a layer it does not
# link (a view including the shell, the simulator including the build
# driver) fails to compile.
#
# Where symbolic links cannot be made (Windows without the privilege), the
# folder's parent becomes the include directory: the program still builds,
# only without that check.
function(wb51_include_root target folder)
  get_filename_component(_name ${folder} NAME)
  get_target_property(_type ${target} TYPE)
  if(_type STREQUAL "INTERFACE_LIBRARY")
    set(_scope INTERFACE)
  else()
    set(_scope PUBLIC)
  endif()
  set(_root ${CMAKE_BINARY_DIR}/include-roots/${target})
  set(_link ${_root}/${_name})
  if(NOT IS_SYMLINK ${_link})
    file(MAKE_DIRECTORY ${_root})
    file(CREATE_LINK ${folder} ${_link} RESULT _rc SYMBOLIC)
    if(NOT _rc EQUAL 0)
      get_filename_component(_parent ${folder} DIRECTORY)
      message(STATUS "${target}: no symbolic link possible (${_rc}); using ${_parent} as its include directory")
      target_include_directories(${target} ${_scope} ${_parent})
      return()
    endif()
  endif()
  target_include_directories(${target} ${_scope} ${_root})
endfunction()
