#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (corpus/<target>/), each a
few dozen small inputs that reach every reader of the target, including
the inputs fuzzing has found faults with. Run it again after changing a
target's input form; engine_fuzz's seeds, and the inputs of faults fuzzing
found that are kept beside these, are left as they are."""
import gzip
import io
import os
import struct
import sys
import zipfile
import zlib

here = os.path.dirname(os.path.abspath(__file__))
corpus = os.path.join(here, "corpus")


def write(target, name, data):
    folder = os.path.join(corpus, target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# ---- web_fuzz: a page (its links and buttons are all tapped)
web = {
    "error_getter": "<script>var e=Object.create(Error.prototype);Object.defineProperty(e,'lineNumber',"
                    "{get:function(){throw 1}});throw e</script>",
    "onclick_getter_throws": "<button>x</button><script>Object.defineProperty(Object.prototype,'onclick',"
                             "{get:function(){throw new Error('g')}})</script>",
    "onclick_getter_loops": "<button>x</button><script>Object.defineProperty(Object.prototype,'onclick',"
                            "{get:function(){for(;;){}}})</script>",
    "onclick_endless": "<button onclick=\"}),(function(){while(1);})(),(function(){\">x</button>",
    "inner_html_growth": "<p id=p>x</p><script>var p=document.getElementById('p');for(var i=0;;i++)"
                         "p.innerHTML=p.innerHTML+'<b>'+i+'</b>';</script>",
    "timeout_1e300": "<script>setTimeout(function(){document.title='late'},1e300)</script>",
    "timeout_9e15": "<script>setTimeout(function(){document.title='late'},9e15)</script>",
    "timeout_chain": "<p id=n>0</p><script>var n=0;function f(){n++;document.getElementById('n').innerHTML=n;"
                     "if(n<50)setTimeout(f,100)}setTimeout(f,0);setTimeout('document.title=1',-5)</script>",
    "page": "<html><head><title>T</title></head><body><h1>head</h1><p>text <b>bold</b></p>"
            "<a href='/next'>next</a><a href='#top'>top</a><ul><li>one<li>two</ul>"
            "<button onclick=\"document.getElementById('o').innerHTML='pressed'\">press</button>"
            "<div id=o></div><input name=q value=v placeholder=p><input type=password name=pw>"
            "<textarea>t</textarea><select><option>a</select></body></html>",
    "form_submit": "<form action='/s' method=post><input name=a value=1><input name=b value='x y'>"
                   "<input type=submit value=Go></form><form action='http://127.0.0.1:9/g'>"
                   "<button>get</button></form>",
    "navigations": "<a href=\"javascript:void(0)\" onclick=\"location.href='/other?x=1'\">go</a>"
                   "<a href='vivuruza://OfficeOAAproveViewController'>oa</a><iframe src='/frame'></iframe>"
                   "<script>document.title=location.href;window.location='/moved'</script>",
    "dom_calls": "<div id=a class='c d'><span>s</span></div><script>var a=document.getElementById('a');"
                 "var s=document.createElement('b');s.appendChild(document.createTextNode('t'));a.appendChild(s);"
                 "a.setAttribute('data-x','1');a.removeChild(a.firstChild);document.getElementsByTagName('b');"
                 "document.querySelector && document.querySelector('.c');JSON.parse('{\"a\":[1,2]}');"
                 "/(a+)+b/.test('aaaa');String.fromCharCode(0xD800)</script>",
    "script_errors": "<script>throw new Error('e')</script><script>null.x</script><script>}{</script>"
                     "<script>var o={};o.toString=function(){throw 1};throw o</script><p>after</p>",
    "unicode": "<title>\u4e2d\u6587\u6807\u9898</title><p>\u2028\u2029\ufeff\U0001F600</p>"
               "<script>document.title='\\ud800'+'\u4e2d'</script>",
    "broken_html": "<p><b><i>x</p></b><table><tr><td>c<td>d</table><!-- c --><![CDATA[x]]><p a=\"\x01\">",
    "handlers_recursion": "<button id=b onclick='this.click&&this.click();f()'>r</button>"
                          "<script>function f(){f()}</script>",
    "alert_confirm": "<button onclick=\"alert('a');confirm('c');prompt('p')\">dialogs</button>",
}
for name, page in web.items():
    write("web_fuzz", name, page)

# ---- hybrid_fuzz: 0x00 + the bridge's queue text, 0x01 + cookie lines
queues = {
    "echo": '[["Echo1","Echo","echo",[1,"x"]]]',
    "calls": '[["Database1","Database","createDatabase",["app1","notes"]],'
             '["HomePath2","HomePath","getPath",["false","/etc"]],'
             '["HomePath3","HomePath","createDirectory",["/tmp","../../escape"]],'
             '["Login4","Login","ssoAccount",[]],["MakeCall5","MakeCall","callPhones",[{"phone":"1"}]],'
             '["Navi6","Navi","previouAction",[]]]',
    "database": '[["D1","Database","createDatabase",["app1","n"]],["D2","Database","createTable",'
                '["app1","n","t",["a","b"]]],["D3","Database","insertData",["app1","n","t",{"a":1,"b":"x"}]],'
                '["D4","Database","querySelect",["app1","n","select * from t"]]]',
    "media": '[["P1","Photograph","takePhoto",[]],["Q1","QRCode","scan",[]],["R1","Record","startRecord",[]],'
             '["I1","Image","getImage",[{"maxWidth":1e300}]],["M1","Map","location",[]],["V1","VideoPlayer",'
             '"play",["http://127.0.0.1:9/v.mp4"]],["H1","Halvern","open",[]],["A1","AppInfo","getInfo",[]],'
             '["Mo1","Motion","start",[]]]',
    "wrong_forms": '[1,"x",null,[],["a"],["a","b","c"],[1,2,3,4],["id","Echo","echo","notarray"],'
                   '["id","Echo","echo",{"a":1}],["id","__proto__","constructor",[]]]',
    "not_a_queue": '{"queue":[["a","Echo","echo",[]]]}',
    "broken": '[["a","Echo","echo",[1,2',
    "numbers": '[["n","HomePath","getPath",[1e308,-1e308,1.5,9007199254740993]]]',
}
for name, q in queues.items():
    write("hybrid_fuzz", "queue_" + name, b"\x00" + q.encode())
cookies = {
    "signature_bad_escape": "127.0.0.1\tFALSE\t/\tFALSE\t0\tsignature\t%FF",
    "portal_pair": "#HttpOnly_.127.0.0.1\tTRUE\t/\tFALSE\t0\trequestTs\t%22123%22\n"
                   "127.0.0.1\tFALSE\t/\tFALSE\t0\tsignature\tabc%2Fdef",
    "other_host": "other.example\tFALSE\t/\tFALSE\t0\tsignature\tabc\nshort\tline",
    "set_cookie_form": "signature=%FF; Path=/; Domain=127.0.0.1\nrequestTs=1; Expires=Wed, 09 Jun 2021 10:18:14 GMT",
    "utf8_cut": "127.0.0.1\tFALSE\t/\tFALSE\t0\tsignature\t%E5%B9%BF%E6%92",
}
for name, c in cookies.items():
    write("hybrid_fuzz", "cookie_" + name, b"\x01" + c.encode())

# ---- portal_fuzz: 0x00 + provider index + answer, 0x01 + link, 0x02 + URL text
answers = [
    (12, '{"status":0,"appcode":"oa","count":1e10,"data":[{"taskid":"t1","type":1,"title":"a","isread":0,'
         '"datetime":1e300,"url":"http://127.0.0.1:9/x"}]}'),
    (13, '{"status":0,"appcode":"n","count":"3","data":[{"id":"1","docsubject":"s","isread":"1",'
         '"datetime":"1767225600000","source":"x"}]}'),
    (14, '{"status":0,"count":-1e10,"data":[{"id":1,"title":"r","datetime":-1e300}]}'),
    (15, '{"status":0,"data":[{"id":"f","name":"fun","url":"vivuruza://x","icon":null}]}'),
    (0, '{"status":0,"data":[{"employeeid":"e1","name":"\u5f20\u4e09","mobile":1e10,"orgcode":"o"}]}'),
    (4, '{"status":0,"count":2,"data":[{"id":"d1","name":"../../a.doc","size":1e300,"datetime":9e15}]}'),
    (7, '{"status":0,"data":[{"imgurl":"http://127.0.0.1:9/i.png","title":"t","sort":1e10}]}'),
    (9, '{"status":0,"data":[{"contentid":"1","title":"n","datetime":1e300,"type":2}],"count":1e10}'),
    (11, '{"status":0,"data":{"name":"me","mobile":"1","sex":2,"birthday":1e300}}'),
    (16, '{"status":0,"data":[{"projectid":"p","name":"n","starttime":1e300,"endtime":-1e300,"progress":1e10}]}'),
    (33, '{"status":0,"count":1e10,"data":[{"itemid":"i","title":"t","datetime":1e300,"state":"x"}]}'),
    (36, '{"status":0,"data":{"userid":"u","username":"x","vid":1e10},"msg":"ok"}'),
    (37, '{"status":0,"data":{"url":"http://127.0.0.1:9/a.apk","version":"9.9","isupdate":1e300}}'),
    (38, '{"status":0,"data":{"url":"vivuruza://OfficeOAAproveViewController"}}'),
    (22, '{"status":"0","data":[{"serviceid":"s","name":"n","datetime":"x","count":1e10}]}'),
    (1, '{"status":5,"msg":"refused"}'),
    (2, '[1,2,3]'),
    (3, '{"status":0,"data":"not a list","count":{"a":1}}'),
    (39, '{"status":0,"data":{"roomName":"r","seatsCount":12,"freeStartTime":1e300,"isVideo":"true",'
         '"bookingId":"9007199254740993"}}'),
    (5, '{"status":0,"data":[null,1,"x",[],{"id":{}}]}'),
]
for i, (which, body) in enumerate(answers):
    write("portal_fuzz", "answer_%02d" % i, bytes([0, which]) + body.encode())
links = {
    "oa_page": "vivuruza://OfficeOAAproveViewController/extra?type=2#top",
    "unknown_page": "vivuruza://NoSuchViewController?x=%FF",
    "web_page": "https://127.0.0.1:9/a?b=1&c=%E4%B8%AD",
    "command": "qzdo://logout?x=1",
    "deep_link": "zozazez://home?contentid=1&type=2",
    "deep_link2": "launchtormiappoa://news?contentid=1&type=2&title=%E6%96%B0",
    "browser": "outs://127.0.0.1:9/x",
    "other_app": "tel:10086",
    "not_a_url": "\u4e2d\u6587 with blanks",
}
for name, l in links.items():
    write("portal_fuzz", "link_" + name, b"\x01" + l.encode())
params = {
    "query": "http://h/p?a=1&b=%E4%B8%AD&c&d=%ZZ&=e#f",
    "repeats": "a=1&a=2&%FF=%FF&%E5%B9%BF%E6%92=x",
    "entities": "&lt;&#x4e2d;&#999999999;&amp&#0;&#xD800;&quot;",
    "vivuruza": "vivuruza://Page?json=%7B%22a%22%3A1%7D&type=2",
}
for name, p in params.items():
    write("portal_fuzz", "params_" + name, b"\x02" + p.encode())

# ---- session_fuzz: command number (high byte first) + body
codes = [22, 24, 25, 28, 30, 38, 42, 44, 46, 48, 49, 52, 53, 56, 58, 59, 62, 63, 66, 70, 71, 74, 75, 82, 84,
         86, 90, 91, 95, 98, 100, 101, 104, 107, 114, 116, 131, 132, 137, 160, 171, 173, 174, 176, 178, 179,
         187, 188, 191, 192, 34, 94, 103, 110, 111, 118, 120, 122]
for code in codes:
    body = struct.pack("<IIQI", 1002, 1001, 77, 1767225600) + b"\x01\x00" + "\u6d88\u606f".encode() + b"\x00" * 8
    body += "abc".encode() + b"\x00" * 4 + struct.pack("<H", 12) + b"0123456789hello"
    write("session_fuzz", "cmd_%03d" % code, struct.pack(">H", code) + body)
# A broadcast (71) whose title is cut inside a character.
broadcast = struct.pack("<IIQIBBQ", 1002, 1001, 78, 1767225600, 0, 0, 0) + b"\xe5\xb9\xbf\xe6\x92"
broadcast += b"\x00" * (300 - 5) + struct.pack("<H", 20) + b"0123456789" + "\u5e7f\u64ad".encode()
write("session_fuzz", "broadcast_cut_title", struct.pack(">H", 71) + broadcast)

# ---- files_fuzz: 0 AMR, 1 zip/gzip, 2 pictures, 3 text, 4 file names
frame4 = b"\x24" + bytes(range(19))  # 7.40 kbit/s, 20 bytes
write("files_fuzz", "amr_clip", b"\x00#!AMR\n" + frame4 * 3 + b"\x44" + b"\x00" * 5 + b"\x7c")
write("files_fuzz", "amr_truncated", b"\x00#!AMR\n" + frame4 + frame4[:7])
write("files_fuzz", "amr_bad_header", b"\x00#!AMR\n\x4c" + b"\x00" * 30)
write("files_fuzz", "amr_no_magic", b"\x00" + frame4 * 2)
buf = io.BytesIO()
with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("a.txt", "hello " * 20)
    z.writestr("data.db", b"\x00\x01\x02" * 10)
write("files_fuzz", "zip_plain", b"\x01" + buf.getvalue())
buf = io.BytesIO()
with zipfile.ZipFile(buf, "w", zipfile.ZIP_STORED) as z:
    z.writestr("../evil.txt", "x")
    z.writestr("dir/b.txt", "y")
    z.writestr("\u4e2d.txt", "z")
write("files_fuzz", "zip_names", b"\x01" + buf.getvalue())
write("files_fuzz", "gzip", b"\x01" + gzip.compress(b"inflated text " * 10))
write("files_fuzz", "zip_empty", b"\x01PK\x05\x06" + b"\x00" * 18)
png = open(os.path.join(here, "..", "..", "resources", "cell_office_highlight.png"), "rb").read()
write("files_fuzz", "picture_png", b"\x02" + png)
for name in ("seed.jpg", "seed_prog.jpg"):
    path = os.path.join("/tmp", name)
    if os.path.exists(path):
        write("files_fuzz", "picture_" + name.replace(".", "_"), b"\x02" + open(path, "rb").read())
write("files_fuzz", "picture_gif", b"\x02GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00!\xf9\x04"
      b"\x00\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;")
write("files_fuzz", "text_gb18030", b"\x03a\xd6\xd0\x81\x30\x81\x30\xa1\xa1")
write("files_fuzz", "text_utf8", b"\x03b" + "\u4e2d\u6587\U0001F600".encode())
write("files_fuzz", "text_bad", b"\x03\x81\x20\xff\xfe\xed\xa0\x80")
write("files_fuzz", "name_81_chinese", b"\x04" + ("\u4e2d" * 90 + ".txt").encode())
write("files_fuzz", "name_parent", b"\x04../../etc/passwd")
write("files_fuzz", "name_hidden", b"\x04.hidden\\a/b\x01c")
write("files_fuzz", "name_long_ext", b"\x04a." + ("\u6587" * 100).encode())
write("files_fuzz", "name_cut_utf8", b"\x04\xe5\xb9\xbf\xe6\x92.txt")

# ---- fetch_fuzz: coding and kind byte (bits 0-1: gzip, deflate, none,
# "gzip, deflate"; bit 2: a check answer) + the body as served
def deflated(data, wbits):
    z = zlib.compressobj(9, zlib.DEFLATED, wbits)
    return z.compress(data) + z.flush()


write("fetch_fuzz", "gzip_small", b"\x00" + gzip.compress(b"a logo " * 20, mtime=0))
write("fetch_fuzz", "gzip_bomb", b"\x00" + gzip.compress(b"\x00" * (3 << 20), 9, mtime=0))
write("fetch_fuzz", "deflate_zlib", b"\x01" + deflated(b"an icon " * 30, 15))
write("fetch_fuzz", "deflate_raw", b"\x01" + deflated(b"raw deflate " * 30, -15))
write("fetch_fuzz", "deflate_bomb", b"\x01" + deflated(b"z" * (3 << 20), 15))
write("fetch_fuzz", "plain", b"\x02\x89PNG\r\n\x1a\nnot really")
write("fetch_fuzz", "gzip_twice", b"\x03" + deflated(gzip.compress(b"twice " * 40, mtime=0), 15))
write("fetch_fuzz", "gzip_truncated", b"\x00" + gzip.compress(b"cut " * 100, mtime=0)[:40])
write("fetch_fuzz", "answer_plain", b"\x06{\"token\":\"abc\"}")
write("fetch_fuzz", "answer_gzip", b"\x04" + gzip.compress(b"{}" * 100, mtime=0))

# ---- home_path_fuzz: check byte (mod 3: folder, item, deletion
# "folder\nname"; bit 3: the path as it stands, else below the root) + text
home = {
    "folder_keep": b"\x00keep/sub",
    "folder_out": b"\x00out",
    "folder_loop": b"\x00loop/x",
    "folder_up": b"\x00keep/up/outside",
    "folder_absolute": b"\x08/etc",
    "item_dots": b"\x01keep/../..",
    "item_self": b"\x01self/.",
    "item_root": b"\x01./",
    "delete_dot_slash": b"\x02\n./",
    "delete_sub_dot": b"\x02\nkeep/.",
    "delete_parent": b"\x02\n..",
    "delete_climb": b"\x02keep\na/../..",
    "delete_link_out": b"\x02\nout/victim",
    "delete_in_link": b"\x02out\nvictim",
    "delete_up_link": b"\x02keep\nup/outside",
    "delete_self_link": b"\x02self\nkeep",
    "delete_escaped": b"\x02keep%2F..\nsub",
    "delete_nul": b"\x02keep\n..\x00x",
}
for name, data in home.items():
    write("home_path_fuzz", name, data)

# ---- markup_fuzz: 0 rich-text markup, 1 keyword + 0x00 + shown text, 2 styled-label markup
markup = {
    "rich_tags": b"\x00one <b>two</b> <i>three</i> <u>four</u> <font face=Helvetica size=20 color='#FF0000' "
                 b"stroke=1 kern=2>five</font>",
    "rich_paragraph": b"\x00<p align=center lineBreakMode=WordWrap indent=20 linespacing=3>para</p>top<br>bottom",
    "rich_link": b"\x00see <a href='http://a.cn/x'>a link</a> and http://b.cn/y plain",
    "rich_escaped": b"\x00a &lt;b&gt;word&lt;/b&gt; &#60;i&#62; &#38;amp;",
    "rich_unclosed": b"\x00<<b>x</b <font color=>y<//font><",
    "keyword_name": b"\x01\xe4\xb8\x89\x00\xe5\xbc\xa0<b>\xe4\xb8\x89</b>",
    "keyword_escapes": b"\x01c\x00a&lt;b&gt;c&#60;&",
    "keyword_empty": b"\x01\x00<<span class='x'>y</span>",
    "styled_span": b"\x02a<span class='x'>bc</span>d @name www.a.com",
    "styled_tag_before_span": b"\x02<<span class='x'>y</span>",
    "styled_nested": b"\x02a<span class='x'>b<i>c</span>d<span class=\"x\">e\n</span>",
}
for name, m in markup.items():
    write("markup_fuzz", name, m)
