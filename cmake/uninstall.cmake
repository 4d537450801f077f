# Removes what `cmake --install` put in place, as the install manifest of
# the build folder (VORNEK_MANIFEST) lists it, under DESTDIR as the install
# was, and the program's own folders (libexec/vornek) once they are empty.
# The uninstall target runs it: `cmake --build build --target uninstall`.
if(NOT EXISTS "${VORNEK_MANIFEST}")
  message(FATAL_ERROR "Nothing to remove: no ${VORNEK_MANIFEST} "
                      "(cmake --install writes it)")
endif()
file(STRINGS "${VORNEK_MANIFEST}" installed)
set(folders "")
foreach(listed IN LISTS installed)
  set(file "$ENV{DESTDIR}${listed}")
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    message(STATUS "Removing: ${file}")
    file(REMOVE "${file}")
    if(EXISTS "${file}" OR IS_SYMLINK "${file}")
      message(FATAL_ERROR "Cannot remove ${file}")
    endif()
  endif()
  cmake_path(GET file PARENT_PATH folder)
  cmake_path(GET folder FILENAME name)
  if(name STREQUAL "vornek")
    list(APPEND folders "${folder}")
  endif()
endforeach()
list(REMOVE_DUPLICATES folders)
foreach(folder IN LISTS folders)
  file(GLOB left "${folder}/*")
  if(IS_DIRECTORY "${folder}" AND NOT left)
    message(STATUS "Removing: ${folder}")
    # Empty, as just seen: nothing in it goes with it.
    file(REMOVE_RECURSE "${folder}")
  endif()
endforeach()
