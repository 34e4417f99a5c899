# Fixes to JUCE's own plug-in client code that this project cannot wait for.
#
# Every plugin/juce-patches/*.patch applies, in name order, to a copy of
# JUCE's juce_audio_plugin_client module folder in the build tree (paths in the
# patches are relative to that folder, "a/VST3/juce_VST3_Wrapper.cpp"). The
# plug-in targets then compile the patched copies instead of the originals:
# the module's interface sources that a patch touches (through the per-format
# unity files, juce_audio_plugin_client_<FORMAT>.cpp) are swapped for the copies.
# JUCE itself stays untouched. A patch that no longer applies fails the
# configure step, so a JUCE update cannot silently drop a fix.
#
# Include after find_package(JUCE) and before juce_add_plugin.

function(zv_apply_juce_patches)
  file(GLOB patches ${PROJECT_SOURCE_DIR}/plugin/juce-patches/*.patch)
  list(SORT patches)
  if(NOT patches)
    return()
  endif()

  get_target_property(module_root juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
  set(original ${module_root}/juce_audio_plugin_client)
  if(NOT IS_DIRECTORY ${original})
    message(FATAL_ERROR "JUCE's juce_audio_plugin_client module was not found at ${original}")
  endif()
  find_program(ZV_PATCH_PROGRAM patch REQUIRED)

  # A fresh copy whenever a patch or the JUCE module changes.
  set(copy_root ${CMAKE_BINARY_DIR}/juce-patched)
  set(copy ${copy_root}/juce_audio_plugin_client)
  set(stamp_text "${original}")
  foreach(p ${patches})
    file(SHA256 ${p} hash)
    string(APPEND stamp_text "\n${p} ${hash}")
  endforeach()
  file(GLOB_RECURSE module_files ${original}/VST3/*.cpp ${original}/VST/*.cpp ${original}/*.cpp)
  foreach(f ${module_files})
    file(TIMESTAMP ${f} t)
    string(APPEND stamp_text "\n${f} ${t}")
  endforeach()
  set(stamp ${copy_root}/applied.txt)
  set(previous "")
  if(EXISTS ${stamp})
    file(READ ${stamp} previous)
  endif()

  if(NOT previous STREQUAL stamp_text)
    file(REMOVE_RECURSE ${copy_root})
    file(MAKE_DIRECTORY ${copy_root})
    file(COPY ${original} DESTINATION ${copy_root})
    foreach(p ${patches})
      execute_process(COMMAND ${ZV_PATCH_PROGRAM} -p1 --forward --batch --no-backup-if-mismatch -i ${p}
                      WORKING_DIRECTORY ${copy} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
      if(NOT result EQUAL 0)
        file(REMOVE_RECURSE ${copy_root})
        message(FATAL_ERROR "JUCE patch ${p} does not apply:\n${out}${err}")
      endif()
      message(STATUS "JUCE patch applied: ${p}")
    endforeach()
    file(WRITE ${stamp} "${stamp_text}")
  endif()
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${patches})

  # Point each plug-in format's client target at the patched copy of its unity file.
  foreach(format VST3 VST LV2 Standalone Unity AAX AU AUv3)
    set(target juce_audio_plugin_client_${format})
    if(NOT TARGET ${target})
      continue()
    endif()
    get_target_property(sources ${target} INTERFACE_SOURCES)
    if(NOT sources)
      continue()
    endif()
    set(patched_sources)
    foreach(s ${sources})
      string(REPLACE "${original}/" "${copy}/" replaced "${s}")
      list(APPEND patched_sources ${replaced})
    endforeach()
    set_property(TARGET ${target} PROPERTY INTERFACE_SOURCES ${patched_sources})
  endforeach()
endfunction()

zv_apply_juce_patches()
