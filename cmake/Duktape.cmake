# The JavaScript engine of the web view, built from the single-file source
# that Debian's duktape-dev ships, with our own configuration: the execution
# time-out check on, so that a page's runaway script can be stopped. The
# configuration header is Debian's with those options switched on; the
# engine calls orvix_duk_exec_timeout(udata) now and then while it runs.
find_file(DUKTAPE_SOURCE duktape.c PATHS /usr/share/duktape NO_DEFAULT_PATH REQUIRED)
get_filename_component(DUKTAPE_SOURCE_DIR ${DUKTAPE_SOURCE} DIRECTORY)
set(DUKTAPE_BUILD_DIR ${CMAKE_BINARY_DIR}/duktape)
file(READ ${DUKTAPE_SOURCE_DIR}/duk_config.h duk_config)
set(duk_timeout_decl
"#if defined(__cplusplus)
extern \"C\" {
#endif
int orvix_duk_exec_timeout(void *udata);
#if defined(__cplusplus)
}
#endif
#define DUK_USE_EXEC_TIMEOUT_CHECK(udata) orvix_duk_exec_timeout((udata))")
string(REPLACE "#undef DUK_USE_EXEC_TIMEOUT_CHECK" "${duk_timeout_decl}" duk_config "${duk_config}")
string(REPLACE "#undef DUK_USE_INTERRUPT_COUNTER" "#define DUK_USE_INTERRUPT_COUNTER" duk_config "${duk_config}")
file(CONFIGURE OUTPUT ${DUKTAPE_BUILD_DIR}/duk_config.h CONTENT "${duk_config}" @ONLY)
configure_file(${DUKTAPE_SOURCE_DIR}/duktape.h ${DUKTAPE_BUILD_DIR}/duktape.h COPYONLY)
# Compiling a function (new Function, duk_compile with DUK_COMPILE_FUNCTION)
# stops at the end of the first function expression and drops whatever
# follows: a body such as "}), f(), (function(){" would be cut short
# instead of refused. The source must be that one function and nothing
# more, as new Function requires (the parse leaves the token after the
# function's closing brace current).
file(READ ${DUKTAPE_SOURCE} duk_source)
set(duk_funcexpr "		(void) duk__parse_func_like_raw(comp_ctx, 0 /*flags*/);\n	} else {")
string(FIND "${duk_source}" "${duk_funcexpr}" duk_funcexpr_at)
if(duk_funcexpr_at EQUAL -1)
  message(FATAL_ERROR "duktape.c: the function expression compile to patch was not found")
endif()
string(REPLACE "${duk_funcexpr}"
"		(void) duk__parse_func_like_raw(comp_ctx, 0 /*flags*/);
		if (comp_ctx->curr_token.t != DUK_TOK_EOF) {
			DUK_ERROR_SYNTAX(thr, \"text after the function body\");
		}
	} else {" duk_source "${duk_source}")
file(WRITE ${DUKTAPE_BUILD_DIR}/duktape.c.new "${duk_source}")
configure_file(${DUKTAPE_BUILD_DIR}/duktape.c.new ${DUKTAPE_BUILD_DIR}/duktape.c COPYONLY)

add_library(orvix_duktape STATIC ${DUKTAPE_BUILD_DIR}/duktape.c)
target_include_directories(orvix_duktape SYSTEM PUBLIC ${DUKTAPE_BUILD_DIR})
# Foreign code: its warnings are not ours, and the sanitisers check our code.
target_compile_options(orvix_duktape PRIVATE -w -fno-sanitize=all)
set_target_properties(orvix_duktape PROPERTIES UNITY_BUILD OFF POSITION_INDEPENDENT_CODE ON)
target_link_libraries(orvix_duktape PUBLIC m)
