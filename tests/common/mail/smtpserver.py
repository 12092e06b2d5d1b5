#!/usr/bin/env python3
"""A TLS SMTP server on loopback for the mail tests.

Prints "PORT <n>" once it listens. Every message it accepts is written to --out as message-<n>.json
(envelope, decoded subject and body, attachment names) beside the attachments' bytes.

Modes: ssl (implicit TLS), starttls (TLS required before MAIL), plain (no TLS offered at all),
silent (accepts the connection and never says a word).
"""
import argparse
import asyncio
import email
import email.policy
import json
import os
import socket
import ssl
import sys
import time

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult


a_mode = [None]


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Handler:
    def __init__(self, out, refused):
        self.out = out
        self.refused = set(a.lower() for a in refused)
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower() in self.refused:
            return "550 5.1.1 <%s>: destinatario recusado" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        message = email.message_from_bytes(envelope.content, policy=email.policy.default)
        record = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "tls": session.ssl is not None or a_mode[0] == "ssl",
            "authenticated": bool(session.authenticated),
            "from": str(message["from"]),
            "to": str(message["to"]),
            "subject": str(message["subject"]),
            "body": "",
            "attachments": [],
        }
        for part in message.walk():
            if part.is_multipart():
                continue
            name = part.get_filename()
            if name:
                path = os.path.join(self.out, "message-%d-%s" % (self.count, name))
                with open(path, "wb") as f:
                    f.write(part.get_payload(decode=True))
                record["attachments"].append({"name": name, "path": path, "type": part.get_content_type()})
            elif part.get_content_type() == "text/plain":
                record["body"] = part.get_content()
        path = os.path.join(self.out, "message-%d.json" % self.count)
        with open(path + ".tmp", "w", encoding="utf-8") as f:
            json.dump(record, f, ensure_ascii=False)
        os.replace(path + ".tmp", path)
        return "250 Message accepted for delivery"


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--mode", choices=["ssl", "starttls", "plain", "silent"], required=True)
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--out", required=True)
    p.add_argument("--refuse", action="append", default=[])
    p.add_argument("--user")
    p.add_argument("--password")
    a = p.parse_args()
    a_mode[0] = a.mode
    port = free_port()

    if a.mode == "silent":
        listener = socket.socket()
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        listener.bind(("127.0.0.1", port))
        listener.listen(8)
        print("PORT %d" % port, flush=True)
        held = []
        while True:
            connection, _ = listener.accept()
            held.append(connection)  # never answered, never closed

    context = None
    if a.mode in ("ssl", "starttls"):
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(a.cert, a.key)

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = a.user is not None and auth_data.login.decode() == a.user and auth_data.password.decode() == a.password
        return AuthResult(success=ok, handled=False)

    kwargs = {}
    if a.user:
        # With implicit TLS the whole connection is encrypted, which aiosmtpd's own check does not see.
        kwargs.update(authenticator=authenticator, auth_required=True, auth_require_tls=a.mode != "ssl")
    handler = Handler(a.out, a.refuse)
    if a.mode == "ssl":
        controller = Controller(handler, hostname="127.0.0.1", port=port, ssl_context=context,
                                server_hostname="localhost", **kwargs)
    elif a.mode == "starttls":
        controller = Controller(handler, hostname="127.0.0.1", port=port, tls_context=context,
                                require_starttls=True, **kwargs)
    else:
        controller = Controller(handler, hostname="127.0.0.1", port=port, **kwargs)
    controller.start()
    print("PORT %d" % port, flush=True)
    try:
        while True:
            time.sleep(3600)
    finally:
        controller.stop()


if __name__ == "__main__":
    main()
