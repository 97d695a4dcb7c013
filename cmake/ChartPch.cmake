# The chart library's header pulls in most of QtCore and QtGui and costs
# seconds in every file that includes it. It is precompiled once, in
# qen_platform, and the other Qt targets reuse that header. Targets without
# Qt never see it.
option(QEN_PCH "Precompile the chart library's header for the Qt targets" ON)

# With ccache, a compile that uses a precompiled header is cached only when
# ccache may ignore the macros and time macros it cannot see through it.
function(qen_pch_ccache target)
  get_target_property(launcher ${target} CXX_COMPILER_LAUNCHER)
  if(launcher MATCHES "ccache")
    set_property(TARGET ${target} PROPERTY CXX_COMPILER_LAUNCHER
                 ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros ${launcher})
  endif()
endfunction()

# qen_platform builds the precompiled header.
function(qen_chart_pch target)
  if(QEN_PCH)
    target_precompile_headers(${target} PRIVATE <qcustomplot.h>)
    qen_pch_ccache(${target})
  endif()
endfunction()

# A target whose sources include the chart header, directly or through
# platform/Chart.h, takes the one of qen_platform.
function(qen_use_chart_pch target)
  if(QEN_PCH)
    target_precompile_headers(${target} REUSE_FROM qen_platform)
    qen_pch_ccache(${target})
  endif()
endfunction()
