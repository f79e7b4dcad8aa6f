#!/usr/bin/env python3
"""Writes an Outlook 98 contacts export ("Windows CSV") of made-up people.

The layout has the 76 columns of an export with the "Directory Server"
column; values are realistic, some addresses hold line breaks, some names
accented Windows-1252 letters, some company names escaped double quotes.

    make_export.py OUT.csv --contacts N [--seed S]
    make_export.py OUT.csv --megabytes M
    make_export.py OUT.csv --megabytes M --two-line-values

The last writes, after a header of two columns, nothing but contacts of two
values each, the first holding a line break: "a<LF>b","" on every line, the
most joined lines an export of that size can hold.
"""
import argparse
import random

COLUMNS = [
    "Title", "First Name", "Middle Name", "Last Name", "Suffix", "Company", "Department",
    "Job Title", "Business Street", "Business Street 2", "Business Street 3", "Business City",
    "Business State", "Business Postal Code", "Business Country", "Home Street", "Home Street 2",
    "Home Street 3", "Home City", "Home State", "Home Postal Code", "Home Country", "Other Street",
    "Other Street 2", "Other Street 3", "Other City", "Other State", "Other Postal Code",
    "Other Country", "Assistant's Phone", "Business Fax", "Business Phone", "Business Phone 2",
    "Callback", "Car Phone", "Company Main Phone", "Home Fax", "Home Phone", "Home Phone 2", "ISDN",
    "Mobile Phone", "Other Fax", "Other Phone", "Pager", "Primary Phone", "Radio Phone",
    "TTY/TDD Phone", "Telex", "Account", "Anniversary", "Assistant's Name", "Billing Information",
    "Birthday", "Categories", "Children", "Directory Server", "E-mail Address", "E-mail Type",
    "E-mail Display Name", "E-mail 2 Address", "E-mail 2 Type", "E-mail 2 Display Name",
    "E-mail 3 Address", "E-mail 3 Type", "E-mail 3 Display Name", "Gender", "Government ID Number",
    "Hobby", "Initials", "Internet Free Busy", "Keywords", "Language", "Location",
    "Office Location", "Organizational ID Number", "Profession"]
COL = {name: i for i, name in enumerate(COLUMNS)}

FIRST = ["Ann", "Bob", "Chlo\u00e9", "Dagmar", "Eric", "Fran\u00e7oise", "G\u00fcnter", "Hanna",
         "Ingrid", "Jos\u00e9", "Karl", "L\u00e9a", "Mar\u00eda", "Nils", "\u00d8ystein", "Paul",
         "Ren\u00e9e", "S\u00f8ren", "Tom\u00e1s", "Ulla", "Vera", "Walter", "Yves", "Zo\u00eb"]
LAST = ["Lee", "Smith", "M\u00fcller", "Garc\u00eda", "Dupr\u00e9", "Jensen", "O'Brien",
        "N\u00fa\u00f1ez", "Schr\u00f6der", "Bj\u00f6rk", "Andersson", "Rossi", "Kowalski",
        "Lef\u00e8vre", "Weber", "Svensson", "Fern\u00e1ndez", "Becker", "Moreau", "Hansen"]
COMPANY = ["Acme Corp.", "Nordlicht GmbH", "Caf\u00e9 Central", "The \"Blue\" Lagoon Ltd",
           "Brennic Holdings", "Smith & Sons", "R\u00e9seaux Unis SA", "Kestrel Logistics",
           "\"Quick\" Print, Inc.", "Fjord Systems AS"]
DEPT = ["Sales", "Finance", "R&D", "Marketing", "Support", "Logistik", "Comptabilit\u00e9"]
JOB = ["Manager", "Engineer", "Director", "Assistant", "Consultant", "Buyer", "Analyst"]
CITY = [("Z\u00fcrich", "ZH", "8001", "Switzerland"), ("Boston", "MA", "02110", "USA"),
        ("M\u00fcnchen", "BY", "80331", "Germany"), ("Lyon", "", "69002", "France"),
        ("Malm\u00f6", "", "211 20", "Sweden"), ("Austin", "TX", "78701", "USA"),
        ("Montr\u00e9al", "QC", "H2Y 1C6", "Canada")]
STREET = ["Main Road", "Bahnhofstra\u00dfe", "Rue de la Paix", "Elm Street", "Storgatan",
          "High Street", "Calle Mayor"]


def phone(rng):
    return "+%d (%03d) %03d-%04d" % (rng.choice([1, 33, 41, 44, 46, 49]), rng.randrange(1000),
                                     rng.randrange(1000), rng.randrange(10000))


def contact(rng, n):
    v = [""] * len(COLUMNS)
    first, last = rng.choice(FIRST), rng.choice(LAST)
    v[COL["Title"]] = rng.choice(["", "", "Mr.", "Ms.", "Dr."])
    v[COL["First Name"]] = first
    v[COL["Middle Name"]] = rng.choice(["", "", "", "A.", "J."])
    v[COL["Last Name"]] = last
    v[COL["Suffix"]] = rng.choice(["", "", "", "", "Jr."])
    v[COL["Company"]] = rng.choice(COMPANY)
    v[COL["Department"]] = rng.choice(DEPT)
    v[COL["Job Title"]] = rng.choice(JOB)
    city, state, zipcode, country = rng.choice(CITY)
    street = "%d %s" % (rng.randrange(1, 300), rng.choice(STREET))
    if rng.random() < 0.2:
        street += "\r\nSuite %d" % rng.randrange(1, 900)  # a line break inside the value
    v[COL["Business Street"]] = street
    v[COL["Business City"]] = city
    v[COL["Business State"]] = state
    v[COL["Business Postal Code"]] = zipcode
    v[COL["Business Country"]] = country
    v[COL["Business Fax"]] = phone(rng) if rng.random() < 0.3 else ""
    v[COL["Business Phone"]] = phone(rng)
    v[COL["Home Phone"]] = phone(rng) if rng.random() < 0.5 else ""
    v[COL["Mobile Phone"]] = phone(rng) if rng.random() < 0.7 else ""
    v[COL["Categories"]] = rng.choice(["", "Business", "Personal", "Key Customer"])
    user = "%s.%s%d" % (first.lower(), last.lower().replace("'", ""), n)
    email = user.encode("ascii", "ignore").decode() + "@example.com"
    v[COL["E-mail Address"]] = email
    v[COL["E-mail Type"]] = "SMTP"
    v[COL["E-mail Display Name"]] = "%s %s (%s)" % (first, last, email)
    v[COL["Gender"]] = "Unspecified"
    v[COL["Office Location"]] = "MS %d" % rng.randrange(1, 99) if rng.random() < 0.5 else ""
    v[COL["Organizational ID Number"]] = "E%05d" % n
    return v


def line(values):
    return ",".join('"%s"' % s.replace('"', '""') for s in values) + "\r\n"


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("out")
    p.add_argument("--contacts", type=int)
    p.add_argument("--megabytes", type=float)
    p.add_argument("--seed", type=int, default=1998)
    p.add_argument("--two-line-values", action="store_true")
    a = p.parse_args()
    rng = random.Random(a.seed)
    limit = int(a.megabytes * 1024 * 1024) if a.megabytes else None
    if a.two_line_values:
        with open(a.out, "wb") as f:
            size = f.write(b'"Company","First Name"\r\n')
            block = b'"a\nb",""\r\n' * 10000
            while size < limit:
                size += f.write(block)
        return
    with open(a.out, "wb") as f:
        size = f.write(line(COLUMNS).encode("cp1252"))
        n = 0
        while (a.contacts is not None and n < a.contacts) or (limit is not None and size < limit):
            n += 1
            size += f.write(line(contact(rng, n)).encode("cp1252"))


if __name__ == "__main__":
    main()
